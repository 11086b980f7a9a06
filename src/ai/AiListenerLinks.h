#pragma once
// Listener links restored from a savegame may enter a computer-player object
// into any entity's list of a matching interface, even twice. An object that
// goes takes every entry of itself out of every entity's lists, so that none
// is told after it is freed.

class CGdListener;

void AiRemoveListenerEverywhere(CGdListener* listener);
