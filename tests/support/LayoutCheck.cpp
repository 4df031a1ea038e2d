/*
 * Finds what a window shows badly, in two passes. Checker walks the widget tree depth-first from
 * the window. At each widget it checks the font size against the rules and checks whether the
 * widget's kind of control is large enough for its text. For the widget's visible children it
 * checks that each lies within the parent and that no two overlap, with exceptions for floating
 * children and scroll-area viewports. PictureFaults grabs the current page of each stacked widget
 * to find blank ones and scans the shown texts for lost letters and for any Cyrillic at all;
 * ShownFaults joins both lists.
 */
#include "tests/support/LayoutCheck.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <algorithm>

namespace testsupport {

namespace {

// The one text a control shows, chosen by its kind; for a combo box this is the current item.
// Every other widget gives an empty text, which the callers treat as having no text.
QString TextOf(const QWidget* Widget) {
  if (const auto* label = qobject_cast<const QLabel*>(Widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(Widget)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(Widget)) return box->title();
  if (const auto* combo = qobject_cast<const QComboBox*>(Widget)) return combo->currentText();
  if (const auto* edit = qobject_cast<const QLineEdit*>(Widget)) return edit->text();
  return {};
}

// Reads like QLabel "Start" at 10,20 100x30, with the position relative to the window and the text
// cut to 40 characters.
QString Name(const QWidget* Widget) {
  const QWidget* window = Widget->window();
  const QPoint at = Widget->mapTo(window, QPoint(0, 0));
  return QString("%1 \"%2\" at %3,%4 %5x%6")
      .arg(QString::fromLatin1(Widget->metaObject()->className()), TextOf(Widget).left(40))
      .arg(at.x())
      .arg(at.y())
      .arg(Widget->width())
      .arg(Widget->height());
}

// A font sized in pixels has no point size, so its size is converted at the widget's logical DPI:
// 16 px at 96 dpi gives 12 pt.
double Points(const QFont& Font, const QWidget* Widget) {
  return Font.pointSizeF() > 0 ? Font.pointSizeF() : Font.pixelSize() * 72.0 / Widget->logicalDpiY();
}

// The edit of a spin box or a combo box: its control frames it.
bool IsInnerPart(const QWidget* Widget) {
  const QWidget* parent = Widget->parentWidget();
  return qobject_cast<const QAbstractSpinBox*>(parent) != nullptr || qobject_cast<const QComboBox*>(parent) != nullptr;
}

// What a scroll area shows may be larger than its viewport: it scrolls.
bool ScrollsItsChildren(const QWidget* Parent) {
  // True when Parent is the viewport of a scroll area, whose children may extend past it.
  const auto* area = qobject_cast<const QAbstractScrollArea*>(Parent->parentWidget());
  return area != nullptr && area->viewport() == Parent;
}

class Checker {
 public:
  // Keeps a reference, so the rules must outlive the checker, as they do in LayoutFaults.
  Checker(const TLayoutRules& Rules) : rules_(Rules) {}

  void Walk(const QWidget* Widget) {
    CheckFont(Widget->font(), Widget, "font");
    CheckText(Widget);
    QList<const QWidget*> shown;
    // Only visible direct children that are not windows of their own are compared with each other.
    for (const QWidget* child : Widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible() && !child->isWindow()) shown << child;
    // A tab bar's scroll arrows are looked at as its tabs are.
    if (qobject_cast<const QTabBar*>(Widget) != nullptr) shown.clear();
    // A floating child is skipped both as the first and as the second of a pair; starting j at i +
    // 1 reports each overlapping pair once.
    for (int i = 0; i < shown.size(); ++i) {
      const QWidget* child = shown[i];
      const bool floating = rules_.Floating.contains(child);
      if (!floating && !ScrollsItsChildren(Widget) && !Widget->rect().contains(child->geometry()))
        faults_ << "cut off by its parent " + Name(Widget) + ": " + Name(child);
      for (int j = i + 1; j < shown.size() && !floating; ++j)
        if (!rules_.Floating.contains(shown[j]) && child->geometry().intersects(shown[j]->geometry()))
          faults_ << "over each other: " + Name(child) + " and " + Name(shown[j]);
      // Depth-first, so a child's faults follow its parent's faults and come before those of its
      // later siblings.
      Walk(child);
    }
  }

  QStringList Faults() const { return faults_; }

 private:
  void CheckFont(const QFont& Font, const QWidget* Widget, const char* What) {
    const double points = Points(Font, Widget);
    if (points < rules_.MinPoints) faults_ << QString("%1 of %2 pt: %3").arg(What).arg(points).arg(Name(Widget));
  }

  // A control smaller than its text needs shows part of it.
  void CheckText(const QWidget* Widget) {
    const QSize size = Widget->size();
    // Width and Height choose which sides are compared with the needed size; either side too small
    // gives one fault.
    const auto tooSmall = [&](const QSize& Need, bool Width, bool Height) {
      if ((Width && size.width() < Need.width()) || (Height && size.height() < Need.height()))
        faults_ << QString("text cut (needs %1x%2): %3").arg(Need.width()).arg(Need.height()).arg(Name(Widget));
    };
    if (const auto* label = qobject_cast<const QLabel*>(Widget)) {
      // A label without text, or one that wraps its words, is not measured.
      if (!label->text().isEmpty() && !label->wordWrap()) tooSmall(label->minimumSizeHint(), true, true);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(Widget)) {
      if (!button->text().isEmpty()) tooSmall(button->minimumSizeHint(), true, true);
    } else if (qobject_cast<const QGroupBox*>(Widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(Widget)) {
      tooSmall(Widget->minimumSizeHint(), true, true);
    } else if (qobject_cast<const QLineEdit*>(Widget) != nullptr && !IsInnerPart(Widget)) {
      // Only the height is checked, since a line edit scrolls its text sideways. Edits inside a
      // spin box or combo box are left to their control.
      tooSmall(Widget->minimumSizeHint(), false, true);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(Widget)) {
      CheckCombo(combo);
    } else if (const auto* bar = qobject_cast<const QTabBar*>(Widget)) {
      CheckTabs(bar);
    } else if (const auto* view = qobject_cast<const QTableView*>(Widget)) {
      CheckCells(view);
    } else if (const auto* chart = qobject_cast<const QChartView*>(Widget); chart != nullptr && chart->chart()) {
      CheckChart(chart);
    }
  }

  // The field the combo box draws its text in holds the text.
  void CheckCombo(const QComboBox* Combo) {
    QStyleOptionComboBox option;
    option.initFrom(Combo);
    option.editable = Combo->isEditable();
    option.frame = Combo->hasFrame();
    const QRect field = Combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, Combo);
    const QFontMetrics metrics = Combo->fontMetrics();
    const int need = metrics.horizontalAdvance(Combo->currentText());
    // Two pixels of the field are kept back from the text: a field 100 pixels wide holding text 99
    // pixels wide shows 98 of them and is reported.
    if (field.width() - 2 < need || field.height() < metrics.height())
      faults_ << QString("text cut (%1 of %2 pixels shown): %3").arg(field.width() - 2).arg(need).arg(Name(Combo));
  }

  // Every tab beside the others, none behind the bar's scroll arrows.
  void CheckTabs(const QTabBar* Bar) {
    // Any visible direct child of a tab bar counts as a scroll arrow; one fault is enough, and the
    // tabs are then not measured.
    for (const QWidget* arrow : Bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (arrow->isVisible()) {
        faults_ << "tabs behind scroll arrows: " + Name(Bar);
        return;
      }
    const QFontMetrics metrics = Bar->fontMetrics();
    for (int i = 0; i < Bar->count(); ++i) {
      const QRect tab = Bar->tabRect(i);
      // A tab must hold its text and lie wholly inside the bar; with the right edge inclusive, a
      // tab ending at the bar's width is already out.
      if (metrics.horizontalAdvance(Bar->tabText(i)) > tab.width() || tab.right() >= Bar->width() || tab.left() < 0)
        faults_ << QString("tab \"%1\" not shown whole: ").arg(Bar->tabText(i)) + Name(Bar);
    }
  }

  // Heads and cells as far as the view shows them.
  void CheckCells(const QTableView* View) {
    const QAbstractItemModel* model = View->model();
    if (model == nullptr) return;
    // The header margin applies on both sides of a text.
    const int margin = 2 * View->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, View);
    const QHeaderView* columns = View->horizontalHeader();
    const QHeaderView* rows = View->verticalHeader();
    // visualIndexAt gives -1 past the rows. When the viewport is taller than the rows, lastRow
    // falls back to the last row: 3 rows in a tall view give rows 0..2. An empty model gives -1,
    // and no row is checked.
    const int firstRow = std::max(rows->visualIndexAt(0), 0);
    int lastRow = rows->visualIndexAt(View->viewport()->height() - 1);
    if (lastRow < 0) lastRow = model->rowCount() - 1;
    const QFontMetrics cellMetrics(View->font());
    const auto need = [](const QFontMetrics& Metrics, const QString& Text, int Margin) {
      return Metrics.horizontalAdvance(Text) + Margin;
    };
    for (int col = 0; col < model->columnCount(); ++col) {
      if (View->isColumnHidden(col)) continue;
      const int width = columns->sectionSize(col);
      const QString head = model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
      // A column head is measured only while the heads are shown; the cells are measured against
      // the same section width.
      if (columns->isVisible() && need(QFontMetrics(columns->font()), head, margin) > width)
        faults_ << QString("column head \"%1\" cut: ").arg(head) + Name(View);
      for (int row = firstRow; row <= lastRow; ++row) {
        const QString text = model->data(model->index(row, col), Qt::DisplayRole).toString();
        if (need(cellMetrics, text, margin) > width)
          faults_ << QString("cell \"%1\" (row %2) cut: ").arg(text).arg(row) + Name(View);
      }
    }
    for (int row = firstRow; row <= lastRow; ++row) {
      // The height is taken as the cell font's line height.
      if (View->rowHeight(row) < cellMetrics.height())
        faults_ << QString("row %1 lower than its text: ").arg(row) + Name(View);
      const QString head = model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
      if (rows->isVisible() && need(QFontMetrics(rows->font()), head, margin) > rows->width())
        faults_ << QString("row head \"%1\" cut: ").arg(head) + Name(View);
    }
    // Rows that no scroll bar reaches.
    if (View->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && model->rowCount() > 0) {
      const int last = model->rowCount() - 1;
      if (View->rowViewportPosition(last) + View->rowHeight(last) > View->viewport()->height())
        faults_ << QString("rows below %1 out of sight: ").arg(lastRow) + Name(View);
    }
    if (View->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && model->columnCount() > 0) {
      const int last = model->columnCount() - 1;
      // The right edge of the last column is measured against the viewport's width; the columns
      // before it end further left.
      const int right = View->columnViewportPosition(last) + View->columnWidth(last);
      if (right > View->viewport()->width())
        faults_ << QString("columns out of sight (%1 of %2 pixels shown): ").arg(View->viewport()->width()).arg(right) +
                       Name(View);
    }
    // Column heads are compared with a single line of their own font.
    if (columns->isVisible() && columns->height() < QFontMetrics(columns->font()).height())
      faults_ << "column heads lower than their text: " + Name(View);
  }

  void CheckChart(const QChartView* View) {
    const QChart* chart = View->chart();
    // Only font sizes are checked in a chart; an empty title and a hidden legend or axis labels
    // are skipped.
    if (!chart->title().isEmpty()) CheckFont(chart->titleFont(), View, "chart title");
    if (chart->legend()->isVisible()) CheckFont(chart->legend()->font(), View, "legend");
    for (const QAbstractAxis* axis : chart->axes())
      if (axis->isVisible() && axis->labelsVisible()) CheckFont(axis->labelsFont(), View, "axis labels");
  }

  const TLayoutRules& rules_;
  QStringList faults_;
};

// Every visible control with a text, the window included.
QList<const QWidget*> ShownWithText(const QWidget* Window) {
  QList<const QWidget*> shown;
  // findChildren searches all descendants, not only direct children.
  for (const QWidget* w : Window->findChildren<QWidget*>())
    if (w->isVisible() && !TextOf(w).isEmpty()) shown << w;
  return shown;
}

bool HasCyrillic(const QString& Text) {
  // True when any character belongs to the Cyrillic script.
  return std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Counts letters as lost when the text holds the replacement character or two question marks in a
// row.
bool LostLetters(const QString& Text) { return Text.contains(QChar::ReplacementCharacter) || Text.contains("??"); }

}  // namespace

QStringList PictureFaults(const QWidget* Window) {
  QStringList faults;
  for (const QStackedWidget* pages : Window->findChildren<QStackedWidget*>()) {
    const QWidget* page = pages->currentWidget();
    if (!pages->isVisible() || page == nullptr || page->size().isEmpty()) continue;
    // grab is not const, hence the cast.
    const QImage picture = const_cast<QWidget*>(page)->grab().toImage();
    const QRgb first = picture.pixel(0, 0);
    bool blank = true;
    for (int y = 0; y < picture.height() && blank; ++y)
      for (int x = 0; x < picture.width() && blank; ++x) blank = picture.pixel(x, y) == first;
    if (blank) faults << "blank page: " + Name(page);
  }
  // Cyrillic in the title, in a shown text or in a visible tab is enough; without any, one fault
  // names the window.
  bool russian = HasCyrillic(Window->windowTitle());
  for (const QWidget* w : ShownWithText(Window)) {
    russian = russian || HasCyrillic(TextOf(w));
    if (LostLetters(TextOf(w))) faults << "letters lost: " + Name(w);
  }
  for (const QTabBar* bar : Window->findChildren<QTabBar*>()) {
    if (!bar->isVisible()) continue;
    for (int i = 0; i < bar->count(); ++i) {
      russian = russian || HasCyrillic(bar->tabText(i));
      if (LostLetters(bar->tabText(i))) faults << QString("letters lost in tab \"%1\": ").arg(bar->tabText(i)) + Name(bar);
    }
  }
  if (!russian) faults << "no Russian text shown: " + Name(Window);
  return faults;
}

QStringList LayoutFaults(const QWidget* Window, const TLayoutRules& Rules) {
  Checker checker(Rules);
  checker.Walk(Window);
  return checker.Faults();
}

QStringList ShownFaults(const QWidget* Window, const TLayoutRules& Rules) {
  // The layout faults come first, then the picture faults.
  return LayoutFaults(Window, Rules) + PictureFaults(Window);
}

}  // namespace testsupport
