/*
 * Builds the plain floor window by walking a shown window's widget tree and rebuilding each
 * visible widget from stock Qt widgets at its window coordinates, all as flat children of one page
 * of a stacked widget. Each rebuilt widget that carries changing content registers a read/write
 * pair through Bind, so the `copies_` list grows in tree-walk order across every page added.
 * Capture snapshots every pair's read into a state, Show replays a state through the writes, and
 * Scale reapplies every recorded control place and font against the first page's size. Pages
 * should all be added before states are captured, since a state has one value per pair registered
 * so far.
 */
#include "bench/station/PlainWindow.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <type_traits>

#include "station/Panels.h"

namespace {

// Returns the first axis of that orientation that is a QValueAxis, skipping others such as
// category axes; nullptr when the chart has none.
QValueAxis* FirstValueAxis(const QChart& chart, Qt::Orientation orientation) {
  for (QAbstractAxis* axis : chart.axes(orientation))
    if (auto* value = qobject_cast<QValueAxis*>(axis)) return value;
  return nullptr;
}

QList<qreal> Values(const QBarSet& set) {
  QList<qreal> values;
  for (int i = 0; i < set.count(); ++i) values.append(set.at(i));
  return values;
}

}  // namespace

// The layout parents `pages_` to `window_` with no margins, so the stacked pages fill the window
// and are deleted with it in the destructor.
TPlainWindow::TPlainWindow() : window_(new QWidget), pages_(new QStackedWidget) {
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);
}

TPlainWindow::~TPlainWindow() { delete window_; }

// A new page's index equals the number of pages before it, which is the index SetPage later takes.
void TPlainWindow::AddPage(QWidget& window) {
  auto* page = new QWidget;
  pages_->addWidget(page);
  Copy(window, window, *page);
  // Only the first page fixes the reference size that Scale divides by.
  if (size_.isEmpty()) size_ = window.size();
  window_->resize(window.size());
}

// Each entry is one pair's read, in the order the pairs were bound, so index i of every state
// matches `copies_[i]`.
int TPlainWindow::Capture() {
  std::vector<QVariant> state;
  state.reserve(copies_.size());
  for (const TCopy& copy : copies_) state.push_back(copy.read());
  states_.push_back(std::move(state));
  return static_cast<int>(states_.size()) - 1;
}

// `state` must be an index Capture returned; `shown_` remembers it so the next call writes only
// the entries that differ.
void TPlainWindow::Show(int state) {
  const std::vector<QVariant>& values = states_[static_cast<std::size_t>(state)];
  const std::vector<QVariant>* before = shown_ >= 0 ? &states_[static_cast<std::size_t>(shown_)] : nullptr;
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    // With nothing shown yet the before value is an invalid QVariant, which the grid writers read
    // as an empty list, so every cell is set.
    if (before == nullptr) copies_[i].write(values[i], QVariant());
    else if (values[i] != (*before)[i]) copies_[i].write(values[i], (*before)[i]);
  }
  shown_ = state;
}

void TPlainWindow::SetPage(int page) { pages_->setCurrentIndex(page); }

// Returns early when the window is already at `size`, so a repeated size costs no pass over the
// controls.
void TPlainWindow::Scale(const QSize& size) {
  if (size == window_->size()) return;
  // Each control is scaled from the place recorded when copied, never from its current one, so
  // scaling back to the first size restores it exactly. For example, from 1000x700 to 800x600: kx
  // is 0.8, ky about 0.857, and a 10 pt font becomes 8 pt through k, the smaller ratio.
  const double kx = static_cast<double>(size.width()) / size_.width();
  const double ky = static_cast<double>(size.height()) / size_.height();
  const double k = std::min(kx, ky);
  window_->resize(size);
  for (const TControl& c : controls_) {
    c.widget->setGeometry(qRound(c.place.x() * kx), qRound(c.place.y() * ky), qRound(c.place.width() * kx),
                          qRound(c.place.height() * ky));
    QFont font = c.font;
    font.setPointSizeF(c.font.pointSizeF() * k);
    c.widget->setFont(font);
  }
}

// The visible widgets of `source`, each copied onto `page` where it lies in
// `window`: a widget of a kind the plain window has is copied whole; any
// other is looked into, a frame it paints copied first.
void TPlainWindow::Copy(QWidget& window, QWidget& source, QWidget& page) {
  // Direct children only; recursion below reaches deeper widgets, so the tree is walked
  // depth-first in child order.
  for (QObject* object : source.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // Top-level children and widgets hidden relative to `window` (for example those on tab pages
    // not shown) are skipped along with their whole subtrees.
    if (child == nullptr || child->isWindow() || !child->isVisibleTo(&window)) continue;
    QWidget* copy = CopyWhole(*child, page);
    const bool whole = copy != nullptr;
    if (!whole) {
      auto* frame = qobject_cast<QFrame*>(child);
      // A tab widget becomes a bare styled frame; its tab bar and current page are reached as
      // children by the recursion below.
      if (qobject_cast<QTabWidget*>(child) != nullptr) {
        auto* pane = new QFrame(&page);
        pane->setFrameStyle(QFrame::StyledPanel);
        copy = pane;
      } else if (auto* box = qobject_cast<QGroupBox*>(child)) {
        copy = new QGroupBox(box->title(), &page);
      } else if (frame != nullptr && frame->frameShape() != QFrame::NoFrame) {
        auto* plain = new QFrame(&page);
        plain->setFrameStyle(frame->frameStyle());
        copy = plain;
      }
    }
    // A widget that is neither copied whole nor a frame with a shape adds no control, but its
    // children are still walked.
    if (copy != nullptr) {
      // mapTo gives the child's origin in `window` coordinates, which is where the flat copy sits
      // on `page`.
      copy->setGeometry(QRect(child->mapTo(&window, QPoint(0, 0)), child->size()));
      copy->setFont(child->font());
      copy->show();
      controls_.push_back({copy, copy->geometry(), copy->font()});
    }
    // Widgets copied whole are not descended into, so their internals (headers, viewports, scroll
    // bars) are not copied twice.
    if (!whole) Copy(window, *child, page);
  }
}

template <class Read, class Write>
void TPlainWindow::Bind(Read read, Write write, int cells, int points) {
  // A writer taking both the new and the previous value is stored as is; a one-argument writer is
  // wrapped and ignores the previous value.
  if constexpr (std::is_invocable_v<Write, const QVariant&, const QVariant&>)
    copies_.push_back({read, write});
  else
    copies_.push_back({read, [write](const QVariant& now, const QVariant&) { write(now); }});
  // The counts only feed Cells and Points for the benchmark label; binding itself does not use
  // them.
  cells_ += cells;
  points_ += points;
}

QWidget* TPlainWindow::CopyWhole(QWidget& source, QWidget& page) {
  // Grids and charts are checked before the other kinds and get their own copiers.
  if (auto* s = qobject_cast<QAbstractItemView*>(&source)) return CopyGrid(*s, page);
  if (auto* s = qobject_cast<QChartView*>(&source)) return CopyChart(*s, page);
  // A label of the same text, frame and colours; a value panel, which paints
  // its own text, is copied as one too.
  const auto copyText = [this, &page](const auto& s) {
    // Written generically so one body serves both the value panel and QLabel, which each provide
    // text, frame style, background fill and palette.
    auto* c = new QLabel(s.text(), &page);
    c->setFrameStyle(s.frameStyle());
    c->setAutoFillBackground(s.autoFillBackground());
    c->setPalette(s.palette());
    Bind([from = &s] { return QVariant(from->text()); }, [c](const QVariant& v) { c->setText(v.toString()); }, 1, 0);
    return c;
  };
  // Checked before QLabel, so a value panel is matched here whatever QLabel-like base it may have.
  if (auto* s = dynamic_cast<station::TValuePanel*>(&source)) return copyText(*s);
  if (auto* s = qobject_cast<QLabel*>(&source)) {
    QLabel* c = copyText(*s);
    c->setAlignment(s->alignment());
    c->setWordWrap(s->wordWrap());
    return c;
  }
  if (auto* s = qobject_cast<QLineEdit*>(&source)) {
    auto* c = new QLineEdit(s->text(), &page);
    c->setAlignment(s->alignment());
    c->setPalette(s->palette());
    Bind([s] { return QVariant(s->text()); }, [c](const QVariant& v) { c->setText(v.toString()); }, 1, 0);
    return c;
  }
  if (auto* s = qobject_cast<QProgressBar*>(&source)) {
    auto* c = new QProgressBar(&page);
    c->setRange(s->minimum(), s->maximum());
    c->setValue(s->value());
    c->setTextVisible(s->isTextVisible());
    c->setOrientation(s->orientation());
    Bind([s] { return QVariant(s->value()); }, [c](const QVariant& v) { c->setValue(v.toInt()); }, 1, 0);
    return c;
  }
  if (auto* s = qobject_cast<QPlainTextEdit*>(&source)) {
    auto* c = new QPlainTextEdit(s->toPlainText(), &page);
    Bind([s] { return QVariant(s->toPlainText()); }, [c](const QVariant& v) { c->setPlainText(v.toString()); }, 1, 0);
    return c;
  }
  if (auto* s = qobject_cast<QTextEdit*>(&source)) {
    auto* c = new QPlainTextEdit(s->toPlainText(), &page);
    Bind([s] { return QVariant(s->toPlainText()); }, [c](const QVariant& v) { c->setPlainText(v.toString()); }, 1, 0);
    return c;
  }
  // Tab bars, check boxes, buttons, combo boxes and spin boxes are copied as they stand and bound
  // to nothing, so Show never changes them.
  if (auto* s = qobject_cast<QTabBar*>(&source)) {
    auto* c = new QTabBar(&page);
    c->setDocumentMode(s->documentMode());
    c->setDrawBase(s->drawBase());
    c->setExpanding(s->expanding());
    for (int i = 0; i < s->count(); ++i) c->addTab(s->tabText(i));
    c->setCurrentIndex(s->currentIndex());
    return c;
  }
  // Must precede the QAbstractButton case, since a check box is an abstract button and would
  // otherwise become a push button.
  if (auto* s = qobject_cast<QCheckBox*>(&source)) {
    auto* c = new QCheckBox(s->text(), &page);
    c->setChecked(s->isChecked());
    return c;
  }
  if (auto* s = qobject_cast<QAbstractButton*>(&source)) {
    auto* c = new QPushButton(s->text(), &page);
    c->setCheckable(s->isCheckable());
    c->setChecked(s->isChecked());
    return c;
  }
  if (auto* s = qobject_cast<QComboBox*>(&source)) {
    auto* c = new QComboBox(&page);
    // Only the current text is copied, so the copy holds a single item.
    c->addItem(s->currentText());
    return c;
  }
  if (auto* s = qobject_cast<QDoubleSpinBox*>(&source)) {
    auto* c = new QDoubleSpinBox(&page);
    c->setRange(s->minimum(), s->maximum());
    c->setValue(s->value());
    return c;
  }
  if (auto* s = qobject_cast<QSpinBox*>(&source)) {
    auto* c = new QSpinBox(&page);
    c->setRange(s->minimum(), s->maximum());
    c->setValue(s->value());
    return c;
  }
  if (auto* s = qobject_cast<QStatusBar*>(&source)) {
    auto* c = new QStatusBar(&page);
    c->setSizeGripEnabled(s->isSizeGripEnabled());
    Bind([s] { return QVariant(s->currentMessage()); }, [c](const QVariant& v) { c->showMessage(v.toString()); }, 1, 0);
    return c;
  }
  return nullptr;
}

// A table widget of the same cells, heads and sizes (a list widget for a list).
QWidget* TPlainWindow::CopyGrid(QAbstractItemView& source, QWidget& page) {
  // Every row and column of the model is copied, whether or not it is scrolled into view.
  const QAbstractItemModel* model = source.model();
  const int rows = model->rowCount(), cols = model->columnCount();
  // Cells are flattened row by row into one string list, the form both the capture and the writer
  // use.
  const auto texts = [model, rows, cols] {
    QStringList all;
    all.reserve(rows * cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) all.append(model->index(r, c).data().toString());
    return QVariant(all);
  };
  auto* table = qobject_cast<QTableView*>(&source);
  // Any item view that is not a table view is copied as a list of the model's first column.
  if (table == nullptr) {
    auto* list = new QListWidget(&page);
    for (int r = 0; r < rows; ++r) list->addItem(model->index(r, 0).data().toString());
    Bind(
        [model, rows] {
          QStringList all;
          for (int r = 0; r < rows; ++r) all.append(model->index(r, 0).data().toString());
          return QVariant(all);
        },
        [list](const QVariant& v, const QVariant& before) {
          const QStringList all = v.toStringList(), was = before.toStringList();
          // Only rows whose text differs from the previous state are set; the row count is the one
          // taken at copy time.
          for (int r = 0; r < all.size(); ++r)
            if (r >= was.size() || all[r] != was[r]) list->item(r)->setText(all[r]);
        },
        rows, 0);
    return list;
  }
  auto* copy = new QTableWidget(rows, cols, &page);
  // The copy is read-only, matching a view whose cells are only ever set by code.
  copy->setEditTriggers(QAbstractItemView::NoEditTriggers);
  copy->setHorizontalScrollBarPolicy(table->horizontalScrollBarPolicy());
  copy->setVerticalScrollBarPolicy(table->verticalScrollBarPolicy());
  copy->setShowGrid(table->showGrid());
  for (const auto& [from, to] : {std::pair{table->horizontalHeader(), copy->horizontalHeader()},
                                 std::pair{table->verticalHeader(), copy->verticalHeader()}}) {
    to->setVisible(from->isVisible());
    to->setFont(from->font());
    to->setMinimumSectionSize(from->minimumSectionSize());
    to->setDefaultSectionSize(from->defaultSectionSize());
    to->setDefaultAlignment(from->defaultAlignment());
  }
  // Header sizes are fixed to the source's measured size so the cells start at the same offsets in
  // both.
  if (table->horizontalHeader()->isVisible()) copy->horizontalHeader()->setFixedHeight(table->horizontalHeader()->height());
  if (table->verticalHeader()->isVisible()) copy->verticalHeader()->setFixedWidth(table->verticalHeader()->width());
  for (int c = 0; c < cols; ++c) {
    copy->setHorizontalHeaderItem(c, new QTableWidgetItem(model->headerData(c, Qt::Horizontal).toString()));
    copy->setColumnWidth(c, table->columnWidth(c));
  }
  for (int r = 0; r < rows; ++r) {
    copy->setVerticalHeaderItem(r, new QTableWidgetItem(model->headerData(r, Qt::Vertical).toString()));
    copy->setRowHeight(r, table->rowHeight(r));
    for (int c = 0; c < cols; ++c) copy->setItem(r, c, new QTableWidgetItem(model->index(r, c).data().toString()));
  }
  Bind(texts,
       [copy, cols](const QVariant& v, const QVariant& before) {
         const QStringList all = v.toStringList(), was = before.toStringList();
         for (int i = 0; i < all.size(); ++i)
           if (i >= was.size() || all[i] != was[i]) copy->item(i / cols, i % cols)->setText(all[i]);
       },
       rows * cols, 0);
  return copy;
}

// A chart of the same series, points and value ranges: a line for a line,
// an area for an area, bars for bars.
QWidget* TPlainWindow::CopyChart(QChartView& source, QWidget& page) {
  // Any XY series (line, spline or scatter) becomes a line series and any bar series kind becomes
  // a plain bar series; other series kinds are dropped.
  const QChart& from = *source.chart();
  auto* chart = new QChart;
  chart->setTitle(from.title());
  chart->setMargins(from.margins());
  chart->legend()->setVisible(from.legend()->isVisible());
  for (QAbstractSeries* series : from.series()) {
    if (auto* xy = qobject_cast<QXYSeries*>(series)) {
      auto* line = new QLineSeries;
      line->replace(xy->points());
      chart->addSeries(line);
      // The point count recorded is the one at copy time.
      Bind([xy] { return QVariant::fromValue(xy->points()); },
           [line](const QVariant& v) { line->replace(v.value<QList<QPointF>>()); }, 0, static_cast<int>(xy->count()));
    } else if (auto* area = qobject_cast<QAreaSeries*>(series)) {
      // The area does not own its line; the chart does.
      auto* upper = new QLineSeries(chart);
      const QLineSeries* fromUpper = area->upperSeries();
      upper->replace(fromUpper->points());
      chart->addSeries(new QAreaSeries(upper));
      Bind([fromUpper] { return QVariant::fromValue(fromUpper->points()); },
           [upper](const QVariant& v) { upper->replace(v.value<QList<QPointF>>()); }, 0,
           static_cast<int>(fromUpper->count()));
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
      auto* copy = new QBarSeries;
      copy->setLabelsVisible(bars->isLabelsVisible());
      copy->setLabelsPosition(bars->labelsPosition());
      for (const QBarSet* set : bars->barSets()) {
        auto* plain = new QBarSet(set->label());
        plain->append(Values(*set));
        copy->append(plain);
        Bind([set] { return QVariant::fromValue(Values(*set)); },
             // All values at once: the chart lays its bars out once, not for each value.
             [plain](const QVariant& v) {
               plain->remove(0, plain->count());
               plain->append(v.value<QList<qreal>>());
             },
             0, static_cast<int>(set->count()));
      }
      chart->addSeries(copy);
    }
  }
  // Default axes are created only after every series is added so they span all of them; their
  // ranges are then overwritten from the source's value axes.
  chart->createDefaultAxes();
  for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    const QValueAxis* axis = FirstValueAxis(from, orientation);
    QValueAxis* plain = FirstValueAxis(*chart, orientation);
    // An orientation without a value axis on either chart, such as a bar chart's category axis, is
    // left as created.
    if (axis == nullptr || plain == nullptr) continue;
    plain->setRange(axis->min(), axis->max());
    // The range is packed into a QPointF (min in x, max in y) so it travels as one QVariant
    // through Capture and Show.
    Bind([axis] { return QVariant(QPointF(axis->min(), axis->max())); },
         [plain](const QVariant& v) { plain->setRange(v.toPointF().x(), v.toPointF().y()); }, 0, 0);
  }
  auto* view = new QChartView(chart, &page);
  view->setRenderHints(source.renderHints());
  return view;
}
