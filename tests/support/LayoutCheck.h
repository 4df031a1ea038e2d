#pragma once
// What an operator would find wrong in a window at some size, looking at it:
// controls lying over each other or cut off by what holds them, captions and
// cells that do not show their whole text, fonts too small to read. Only
// what shows is looked at.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

struct TLayoutRules {
  // The smallest font, in points.
  double MinPoints = 8;
  // Controls that float over the others by design (and what lies below them
  // is not looked at against them); their insides are looked at.
  QList<const QWidget*> Floating;
};

// One line per fault, naming the control by its class, text and place.
QStringList LayoutFaults(const QWidget* Window, const TLayoutRules& Rules = {});

// What a picture of the window shows wrong beyond its layout, one line per
// fault: a page in front that is blank (one colour all over), a text that
// lost its letters to a wrong encoding (replacement characters, or
// question marks where Russian letters were), a window with no Russian
// text at all.
QStringList PictureFaults(const QWidget* Window);

// Both: what a picture of the window shows wrong.
QStringList ShownFaults(const QWidget* Window, const TLayoutRules& Rules = {});

}  // namespace testsupport
