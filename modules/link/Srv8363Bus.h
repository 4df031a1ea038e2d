#pragma once
// The external link-board server reached as a D-Bus client on the session
// bus: service "srv8363.My8363", object /My8363, interface srv8363.My8363,
// whose properties (Appl_8363 i, Busy_8363 i, Cnl_8363 i, Addr_8363 i, Open_8363 b,
// BaudBus_8363 i, CMD_8363 i, SendMessage_8363 ay, RecvMessage_8363 s) are
// read and written through org.freedesktop.DBus.Properties.

// Makes the link reach the server this way. When the server is not on the
// bus its lines do not open, and the program runs on.
void InstallSrv8363Bus();
