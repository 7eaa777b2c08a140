#pragma once
// The reference-table editor's commands: ACT_ORGAN "Ліцензіати" in the main window and the wizard's "..."
// beside the organisation list.
class TMainWindowPort;

void RegisterReferenceCommands(TMainWindowPort& main);
