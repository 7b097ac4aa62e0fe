// The layer's own controls, readable by drivers and tests, and the internal
// hooks between the layer's parts.
#pragma once

#include "pm/model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pm {

// List box: one text per item, in list order.
struct ListBoxData : ControlData {
  std::vector<std::string> items;
  // Counts every change other than an append at the end, so a view that has
  // shown the first n items knows whether growing by the rest is all that happened.
  std::uint64_t reshapes = 0;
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
void registerFrameClass();
void registerMenuClass();
void registerHelpClass();

// Empties the message queue, releasing what queued messages own.
void dropQueuedMessages();
// Opens or closes the queue to posts (WinCreateMsgQueue, WinDestroyMsgQueue).
void openQueue(bool open);

// Class of the frames WinDlgBox creates for dialogs.
inline constexpr PCSZ WC_DIALOG = "#dialog";

}  // namespace pm
