#pragma once
// The long-lived windows the start-up creates, in a fixed order, held by whoever starts the program (main(),
// a test). The modules' windows never see this list: they get what they use through common/ui/ShellPorts.h,
// set by the start-up.
class TFormXMLMain;
class TFormMain;
class TFormDialog;
class TFormWait;
class TFormLogDlg;
class TFormEditXML;
class TFormMapView;
class TFormCK63;
class TFormSelectKatottg;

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
};
