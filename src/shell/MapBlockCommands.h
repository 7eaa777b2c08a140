#pragma once
// The map view's block commands: adding a block to the open file together with its object on the map
// (cmdObjNew), deleting blocks with their objects (cmdObjDel), replacing an object's boundary by the
// selected one (cmdObjCopyTo), and the choice among the objects under the cursor (POPUP_SELECTDRILL).
#include <functional>

class TFormAddObj;
class TFormMapView;
class TFormSelectLayer;
class TFormSelectObj;
class TFormXMLMain;

// How the dialogs are shown: modally by default; tests replace these to drive the dialogs. Each returns
// true when the dialog closed with OK.
struct TBlockDialogRunners {
    std::function<bool(TFormAddObj&)> AddObj;
    std::function<bool(TFormSelectObj&)> SelectObj;
    std::function<bool(TFormSelectLayer&)> SelectLayer;
};
TBlockDialogRunners& BlockDialogRunners();

// The kept new-block dialog (created on first use).
TFormAddObj& SharedAddObjDialog();

void AddBlockCommand(TFormXMLMain& main, TFormMapView& view);
void DeleteBlockCommand(TFormXMLMain& main, TFormMapView& view);
void CopyBoundaryCommand(TFormXMLMain& main, TFormMapView& view);
void SelectDrillCommand(TFormMapView& view);

// Makes the four commands live in the map view.
void RegisterBlockCommands(TFormXMLMain& main, TFormMapView& view);
