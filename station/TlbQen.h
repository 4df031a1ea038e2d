#pragma once
// TAutoQen: the station program's automation class "Qen.AutoQen" on the
// user's session bus. Its class object makes one automation object per
// CreateObject; every object serves GetStrData and SetStrData through the
// window's engine, and the object created last takes over the window's hook
// for RefreshData, which the release of any object clears. What a client held
// is released when it leaves the bus.
#include "automation/WindowServer.h"

class TFQen;

using TAutoQen = platform::WindowAutomation<TFQen>;
