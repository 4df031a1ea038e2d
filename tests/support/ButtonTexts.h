#pragma once
// The captions of the buttons a dialog shows, without their shortcut marks,
// as the operator reads them.
#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline QStringList ButtonTexts(const QWidget* Dialog) {
  QStringList texts;
  for (const QAbstractButton* button : Dialog->findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty()) texts << button->text().remove('&');
  return texts;
}

}  // namespace testsupport
