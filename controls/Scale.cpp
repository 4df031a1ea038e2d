/*
 * TScale records the geometry, frame widths and fonts of a container's direct children when the
 * container is set, and on every resize of the container scales them by the ratio of its new size
 * to the size it had then. SetFocusControl records and installs an event filter on the container;
 * a resize event then runs ContainerResize, which calls OnBeforeScale, ScaleRecords and
 * OnAfterScale in that order. Fonts and frame lines scale by the smaller ratio, positions by each
 * axis's own. TScaleAll records the whole tree below the container, and Adopt adds a page put in
 * later.
 */
#include "controls/Scale.h"

#include <QAbstractAxis>
#include <QAbstractScrollArea>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QLegend>
#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"

namespace {

// The product is rounded by platform::RoundHalfEven and made an int; every size and position the
// scale sets goes through here.
int Scaled(double k, double value) { return static_cast<int>(platform::RoundHalfEven(k * value)); }

// A container whose children stand where the program put them: nothing but
// a layout, which this one has none of, would move them.
bool IsPlainContainer(const QWidget* Widget) {
  // The comparison is with the exact meta-object, not inheritance, so a subclass of any of these
  // three classes is not a plain container.
  const QMetaObject* kind = Widget->metaObject();
  if (kind != &QWidget::staticMetaObject && kind != &QFrame::staticMetaObject && kind != &QGroupBox::staticMetaObject)
    return false;
  // A scroll area's viewport is a plain widget, but the area places what it shows.
  const auto* area = qobject_cast<const QAbstractScrollArea*>(Widget->parentWidget());
  return area == nullptr || area->viewport() != Widget;
}

// Only direct children: TScaleAll descends further through RecordTree itself.
QList<QWidget*> ChildControls(const QWidget* Parent) {
  QList<QWidget*> children = Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Windows of their own (dialogs, message boxes) are not part of the layout.
  children.removeIf([](const QWidget* child) { return child->isWindow(); });
  return children;
}

}  // namespace

// ---- TScale ------------------------------------------------------------------------------------

TScale::TScale(QObject* Owner) : QObject(Owner) {}

// Going through SetFocusControl removes the event filter and the destroyed connection from the
// container before the scale goes.
TScale::~TScale() { SetFocusControl(nullptr); }

// The old container's records, filter and connection are dropped first. The new one's children are
// recorded at its present size, which stays the reference for every later ratio; scaledClient_ set
// to that same size keeps a resize to it from scaling.
void TScale::SetFocusControl(QWidget* Value) {
  if (Value == focusControl_) return;
  FreeRecords();
  if (focusControl_ != nullptr) focusControl_->removeEventFilter(this);
  disconnect(destroyed_);
  focusControl_ = Value;
  if (Value == nullptr) return;
  RecordControls(Value);
  recordedClient_ = Value->size();
  scaledClient_ = recordedClient_;
  Value->installEventFilter(this);
  destroyed_ = connect(Value, &QObject::destroyed, this, &TScale::ContainerDestroyed);
}

// Disabling drops the records but keeps the container and its filter; enabling clears and sets the
// container again, so its present size becomes the new reference.
void TScale::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  if (!Value) {
    FreeRecords();
    return;
  }
  QWidget* container = focusControl_;
  SetFocusControl(nullptr);
  SetFocusControl(container);
}

void TScale::RecordControls(QWidget* Container) {
  FreeRecords();
  for (QWidget* child : ChildControls(Container)) RecordControl(child);
}

// Fonts are reached through getter and setter closures over QPointer, so a chart, legend or axis
// deleted after recording yields a default font and a set that does nothing.
void TScale::RecordControl(QWidget* Control) {
  TScaleRec rec;
  rec.Control = Control;
  rec.Bounds = Control->geometry();
  rec.Placement = PlacementOf(Control);
  if (const auto* frame = qobject_cast<const QFrame*>(Control)) {
    rec.HasFrame = true;
    rec.LineWidth = frame->lineWidth();
    rec.MidLineWidth = frame->midLineWidth();
  }
  const QPointer<QWidget> control(Control);
  RecordFont(
      rec, Control, [control] { return control->font(); }, [control](const QFont& Font) { control->setFont(Font); });
  // A chart draws its title, legend and axis texts in fonts of its own, so each is recorded as a
  // further font of the same control's record.
  if (const auto* view = qobject_cast<const QChartView*>(Control); view != nullptr && view->chart() != nullptr) {
    const QPointer<QChart> chart(view->chart());
    RecordFont(
        rec, Control, [chart] { return chart ? chart->titleFont() : QFont(); },
        [chart](const QFont& Font) {
          if (chart) chart->setTitleFont(Font);
        });
    const QPointer<QLegend> legend(chart->legend());
    RecordFont(
        rec, Control, [legend] { return legend ? legend->font() : QFont(); },
        [legend](const QFont& Font) {
          if (legend) legend->setFont(Font);
        });
    // Only the axes present now are recorded, each with two fonts: labels and title.
    for (QAbstractAxis* each : chart->axes()) {
      const QPointer<QAbstractAxis> axis(each);
      RecordFont(
          rec, Control, [axis] { return axis ? axis->labelsFont() : QFont(); },
          [axis](const QFont& Font) {
            if (axis) axis->setLabelsFont(Font);
          });
      RecordFont(
          rec, Control, [axis] { return axis ? axis->titleFont() : QFont(); },
          [axis](const QFont& Font) {
            if (axis) axis->setTitleFont(Font);
          });
    }
  }
  records_.push_back(std::move(rec));
}

void TScale::RecordFont(TScaleRec& Rec, const QWidget* Control, std::function<QFont()> Get,
                        std::function<void(const QFont&)> Set) {
  const QFont font = Get();
  // A point size of 0 or less marks a font given in pixels. PointsPerPixel at 96 logical dpi is 72
  // / 96 = 0.75.
  TFontRec recorded{std::move(Get), std::move(Set), font.pointSizeF() <= 0, 0, 72.0 / Control->logicalDpiY()};
  recorded.Height = recorded.Pixel ? font.pixelSize() : font.pointSizeF();
  Rec.Fonts.push_back(std::move(recorded));
}

// Point font 10 at k 0.5 gives 5; with MinFontSize 7 it becomes max(5, min(10, 7)) = 7. A pixel
// font of 16 takes ceil(7 / 0.75) = 10 as its minimum. A font recorded at 6 points stays at 6,
// never raised above its own size.
int TScale::ScaledHeight(const TFontRec& Font, double k) const {
  // A font cannot be drawn at no size at all.
  const int height = std::max(Scaled(k, Font.Height), 1);
  if (MinFontSize <= 0) return height;
  const double minimum = std::ceil(Font.Pixel ? MinFontSize / Font.PointsPerPixel : MinFontSize);
  return std::max(height, static_cast<int>(std::min(Font.Height, minimum)));
}

// Only Bounds has its geometry set by ScaleRecords; under a layout the layout places the control,
// and under any other parent the parent does.
TScale::TPlacement TScale::PlacementOf(const QWidget* Control) const {
  const QWidget* parent = Control->parentWidget();
  if (parent == nullptr) return TPlacement::Owner;
  if (parent->layout() != nullptr) return TPlacement::Layout;
  if (parent == focusControl_ || IsPlainContainer(parent)) return TPlacement::Bounds;
  return TPlacement::Owner;
}

void TScale::FreeRecords() { records_.clear(); }

bool TScale::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == focusControl_ && Event->type() == QEvent::Resize) ContainerResize();
  return QObject::eventFilter(Watched, Event);
}

// A resize to the size last scaled for sets nothing.
void TScale::ContainerResize() {
  if (focusControl_ == nullptr || focusControl_->size() == scaledClient_) return;
  if (OnBeforeScale) OnBeforeScale(this);
  ScaleRecords();
  if (OnAfterScale) OnAfterScale(this);
}

// The container is going, so its filter is not removed; the records go with it.
void TScale::ContainerDestroyed() {
  FreeRecords();
  focusControl_ = nullptr;
}

// Recorded 400 x 300, now 800 x 450: kx 2, ky 1.5, k 1.5, so fonts and frame lines grow by 1.5, x
// and width by 2, y and height by 1.5. Records are set in reverse of recording order, so under
// TScaleAll a child is set before its parent.
void TScale::ScaleRecords() {
  // A container recorded without an extent gives no ratio: its controls
  // stay as they are.
  if (focusControl_ == nullptr || recordedClient_.width() <= 0 || recordedClient_.height() <= 0) return;
  const QSize client = focusControl_->size();
  scaledClient_ = client;
  const double kx = static_cast<double>(client.width()) / recordedClient_.width();
  const double ky = static_cast<double>(client.height()) / recordedClient_.height();
  const double k = std::min(kx, ky);
  // Only what differs is set: each change makes its control lay out and
  // draw anew.
  for (auto each = records_.rbegin(); each != records_.rend(); ++each) {
    const TScaleRec& rec = *each;
    QWidget* control = rec.Control;
    if (control == nullptr) continue;  // gone since it was recorded
    if (rec.HasFrame) {
      auto* frame = static_cast<QFrame*>(control);
      const int midLine = Scaled(k, rec.MidLineWidth);
      const int line = Scaled(k, rec.LineWidth);
      if (frame->midLineWidth() != midLine) frame->setMidLineWidth(midLine);
      if (frame->lineWidth() != line) frame->setLineWidth(line);
    }
    for (const TFontRec& recorded : rec.Fonts) {
      // ChangeFont off leaves every font alone; a font recorded without a size is never set.
      if (!ChangeFont || recorded.Height <= 0) continue;
      QFont font = recorded.Get();
      const int height = ScaledHeight(recorded, k);
      if (recorded.Pixel) {
        if (font.pixelSize() == height) continue;
        font.setPixelSize(height);
      } else {
        // Sizes are set in whole points, so a fractional recorded point size is not kept as it
        // was.
        if (font.pointSizeF() == height) continue;
        font.setPointSize(height);
      }
      recorded.Set(font);
    }
    if (rec.Placement == TPlacement::Bounds) {
      // Bounds are computed from the recorded geometry, not the current one, so rounding does not
      // add up over repeated resizes.
      const QRect bounds(Scaled(kx, rec.Bounds.left()), Scaled(ky, rec.Bounds.top()), Scaled(kx, rec.Bounds.width()),
                         Scaled(ky, rec.Bounds.height()));
      if (control->geometry() != bounds) control->setGeometry(bounds);
    }
  }
}

// ---- TScaleAll ---------------------------------------------------------------------------------

void TScaleAll::RecordControls(QWidget* Container) { RecordTree(Container); }

void TScaleAll::Adopt(QWidget* Page, const std::function<void()>& Place) {
  // Every property set, so that the page keeps its font where it is put.
  QFont own = Page->font();
  own.setResolveMask(QFont::AllPropertiesResolved);
  Page->setFont(own);
  Place();
  // A page placed while no container is set is not recorded; with one, the page and all below it
  // are recorded at their present geometry and scaled at once when Rescaled() says so.
  if (FocusControl() == nullptr) return;
  RecordControl(Page);
  RecordTree(Page);
  if (Rescaled()) ScaleRecords();
}

// Depth first, each parent recorded before its children.
void TScaleAll::RecordTree(QWidget* Parent) {
  for (QWidget* child : ChildControls(Parent)) {
    RecordControl(child);
    RecordTree(child);
  }
}
