#pragma once
// The toolkit's own texts (the buttons of the file, print and font dialogs
// and of message boxes) in the programs' language, from the translations
// the system installed with the toolkit.
class QCoreApplication;
class QTranslator;

namespace platform {

// Installs Qt's Russian texts on App, which owns them; nullptr when they are
// not installed on this machine (the dialogs then speak the toolkit's English).
QTranslator* InstallToolkitTranslations(QCoreApplication& App);

}  // namespace platform
