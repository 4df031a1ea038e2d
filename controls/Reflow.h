#pragma once
// How a page takes a window smaller than it was laid out for, once its
// fonts are as small as they may get: two parts side by side where the
// width holds both, one below the other where it does not; and a page that
// scrolls where even that does not fit, rather than lay its controls over
// each other.
#include <QBoxLayout>
#include <QScrollArea>

class TBesideOrBelow : public QBoxLayout {
 public:
  // Each part with its stretch; the second one aligned as given, side by
  // side and one below the other.
  TBesideOrBelow(QWidget* First, int FirstStretch, QWidget* Second, int SecondStretch,
                 Qt::Alignment SecondBeside = {}, Qt::Alignment SecondBelow = {});

  // As wide as the wider part: narrower than both side by side, the parts
  // go one below the other.
  QSize minimumSize() const override;
  void setGeometry(const QRect& Rect) override;

 private:
  // The width both parts need side by side.
  int BesideWidth() const;

  QWidget* second_;
  Qt::Alignment secondBeside_;
  Qt::Alignment secondBelow_;
};

// A page in a scroll area that it fills, without a frame or a background of
// its own: where the area is smaller than the page can be, the page scrolls.
QScrollArea* NewPageScroller(QWidget* Page);

// The page, in its scroller, fills the sheet of a tab widget, also when
// more is put below it, in line with it; its edges close to the sheet's.
void FillSheet(QWidget* Sheet, QWidget* Page);
