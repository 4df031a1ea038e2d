#pragma once
// The floor of a window's refresh and repaint: what the window shows, built
// again from Qt's plain widgets at the same places, with nothing of its own
// behind them. A label for each label, a table widget of the same rows,
// columns, heads and sizes for each grid, a chart view of the same series
// and points for each chart view, and the tab bars, buttons, boxes and bars
// as they stand.
//
// Each page copies the window as it showed one of its pages. A state holds
// the texts and values of every cell of every page as the window showed them
// at one moment; Show puts a state into the plain widgets, cell by cell, as
// a plain program refreshes its window: only the cells whose text or value
// differs from the state shown before (all of them the first time), as the
// window itself sets only what changed.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QAbstractItemView;
class QChartView;
class QStackedWidget;
class QWidget;

class TPlainWindow {
 public:
  TPlainWindow();
  ~TPlainWindow();
  TPlainWindow(const TPlainWindow&) = delete;
  TPlainWindow& operator=(const TPlainWindow&) = delete;

  // A page more: a copy of `window` as it shows now (shown and laid out).
  void AddPage(QWidget& window);
  // Records the cells of every page as their windows show them now; the
  // state's number.
  int Capture();
  // Puts state `state` into the cells of every page that differ from the
  // state shown last.
  void Show(int state);
  void SetPage(int page);
  // The window at `size`: every control's place and font scaled from those
  // it was copied with, by the ratio of `size` to the first window's size.
  void Scale(const QSize& size);

  QWidget& Window() { return *window_; }
  int Controls() const { return static_cast<int>(controls_.size()); }
  // Texts and values a state holds, and chart points.
  int Cells() const { return cells_; }
  int Points() const { return points_; }

 private:
  struct TCopy {
    // The source's cells now; into the copy, over what it shows (invalid
    // when unknown).
    std::function<QVariant()> read;
    std::function<void(const QVariant& now, const QVariant& before)> write;
  };
  void Copy(QWidget& window, QWidget& source, QWidget& page);
  // The copy of a widget of a kind the plain window has, with its cells
  // bound; nullptr for any other.
  QWidget* CopyWhole(QWidget& source, QWidget& page);
  QWidget* CopyGrid(QAbstractItemView& source, QWidget& page);
  QWidget* CopyChart(QChartView& source, QWidget& page);
  template <class Read, class Write>
  void Bind(Read read, Write write, int cells, int points);

  QWidget* window_;
  QStackedWidget* pages_;
  std::vector<TCopy> copies_;
  // Every copied control with its place and font as copied.
  struct TControl {
    QWidget* widget;
    QRect place;
    QFont font;
  };
  std::vector<TControl> controls_;
  QSize size_;
  std::vector<std::vector<QVariant>> states_;
  int shown_ = -1;  // the state the cells show; -1 none yet
  int cells_ = 0;
  int points_ = 0;
};
