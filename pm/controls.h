// The layer's own controls, readable by drivers and tests, and the internal
// hooks between the layer's parts.
#pragma once

#include "pm/model.h"

#include <string>
#include <vector>

namespace pm {

// List box: one text per item, in list order.
struct ListBoxData : ControlData {
  std::vector<std::string> items;
};

// Spin button: a value between two limits; the window's text is the entry shown
// or typed.
struct SpinButtonData : ControlData {
  LONG lower = 0;
  LONG upper = 0;
  LONG value = 0;
};

// Frame window: the creation flags it was made with (FCF_*) and its icon resource.
struct FrameData : ControlData {
  ULONG createFlags = 0;
  ULONG icon = 0;
};

// Registers every preregistered class of the layer; called once.
void registerBuiltinControls();
// Control classes, one registration function each.
void registerStaticClass();
void registerButtonClass();
void registerEntryFieldClass();
void registerListBoxClass();
void registerDialogClass();
void registerHelpClass();
void registerSpinButtonClass();
void registerFrameClass();
void registerMenuClass();

// Empties the message queue, releasing what queued messages own.
void dropQueuedMessages();
// Opens or closes the queue to posts (WinCreateMsgQueue, WinDestroyMsgQueue).
void openQueue(bool open);

// Class of the frames WinDlgBox creates for dialogs.
inline constexpr PCSZ WC_DIALOG = "#dialog";

}  // namespace pm
