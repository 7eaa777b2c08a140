#pragma once
// The start-up's own record of the long-lived windows it creates, in a fixed order; only app/ reads it. The
// modules' windows get what they use through common/ui/ShellPorts.h, set by the start-up. Windows created on
// first use start as null.
class TFormXMLMain;
class TFormMain;
class TFormDialog;
class TFormWait;
class TFormLogDlg;
class TFormEditXML;
class TFormMapView;
class TFormCK63;
class TFormSelectKatottg;
class QWidget;

struct TAppWindows {
    TFormXMLMain* FormXMLMain = nullptr;
    TFormMain* FormMain = nullptr;
    TFormDialog* FormDialog = nullptr;
    TFormWait* FormWait = nullptr;
    TFormLogDlg* FormLogDlg = nullptr;
    TFormEditXML* FormEditXML = nullptr;
    TFormMapView* FormMapView = nullptr;
    TFormCK63* FormCK63 = nullptr;
    TFormSelectKatottg* FormSelectKatottg = nullptr;
    // Created when first needed.
    QWidget* FormGeoBuildManual = nullptr;
    QWidget* FormAddObj = nullptr;
    QWidget* FormSelectCoefKlk = nullptr;
    QWidget* FormDilDBMain = nullptr;
    QWidget* FormPrintSelect = nullptr;
};

TAppWindows& AppWindows();
