#pragma once
// TPageControl: a tab widget whose switch of pages stays its own business.
// Showing another page asks the layouts above it for a new arrangement; a
// plain tab widget takes that request by repainting itself whole and passes
// it on, so that every tab widget above it repaints whole too, up to the
// window: a visit to a page of a lower tab widget repainted the whole
// window twice. This one passes the request on only where its size hints
// or its tab bar's have changed; a page shown in its place, of the same
// size, repaints only its own area.
//
// A tab widget also places its page area only once it is visible, after
// its pages were shown: each page shown laid out at a provisional size
// first, then again at its own. This one places the page area before it
// shows, so a page lays out once, at its size.
#include <QSize>
#include <QTabWidget>

class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  using QTabWidget::QTabWidget;

  void setVisible(bool Visible) override;

 protected:
  bool event(QEvent* Event) override;

 private:
  // The hints the last request it passed on found.
  QSize hint_, minimum_, barHint_;
};
