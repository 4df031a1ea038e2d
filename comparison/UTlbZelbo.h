#pragma once
// TAutoZelbo: the comparison program's automation class "Zelbo.AutoZelbo"
// on the user's session bus. Its class object makes one automation object per
// CreateObject; every object serves GetStrData and SetStrData through the
// window and takes one event sink (a second is refused while one is
// connected, its text commands still answered). The object created last
// takes over the window's hook for RefreshData, which the release of any
// object clears.
#include "automation/WindowServer.h"

class TFZelbo;

using TAutoZelbo = platform::WindowAutomation<TFZelbo>;
