#include "controls/Scale.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QLegend>
#include <algorithm>

#include "platform/Numbers.h"

namespace {

int Scaled(double k, double value) { return static_cast<int>(platform::RoundHalfEven(k * value)); }

// A container whose children stand where the program put them: nothing but
// a layout, which this one has none of, would move them.
bool IsPlainContainer(const QWidget* Widget) {
  const QMetaObject* kind = Widget->metaObject();
  return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
         kind == &QGroupBox::staticMetaObject;
}

QList<QWidget*> ChildControls(const QWidget* Parent) {
  QList<QWidget*> children = Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Windows of their own (dialogs, message boxes) are not part of the layout.
  children.removeIf([](const QWidget* child) { return child->isWindow(); });
  return children;
}

}  // namespace

// ---- TScale ------------------------------------------------------------------------------------

TScale::TScale(QObject* Owner) : QObject(Owner) {}

TScale::~TScale() { SetFocusControl(nullptr); }

void TScale::SetFocusControl(QWidget* Value) {
  if (Value == focusControl_) return;
  FreeRecords();
  if (focusControl_ != nullptr) focusControl_->removeEventFilter(this);
  disconnect(destroyed_);
  focusControl_ = Value;
  if (Value == nullptr) return;
  RecordControls(Value);
  recordedClient_ = Value->size();
  Value->installEventFilter(this);
  destroyed_ = connect(Value, &QObject::destroyed, this, &TScale::ContainerDestroyed);
}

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
  RecordFont(rec, [control] { return control->font(); }, [control](const QFont& Font) { control->setFont(Font); });
  if (const auto* view = qobject_cast<const QChartView*>(Control); view != nullptr && view->chart() != nullptr) {
    const QPointer<QChart> chart(view->chart());
    RecordFont(
        rec, [chart] { return chart ? chart->titleFont() : QFont(); },
        [chart](const QFont& Font) {
          if (chart) chart->setTitleFont(Font);
        });
    const QPointer<QLegend> legend(chart->legend());
    RecordFont(
        rec, [legend] { return legend ? legend->font() : QFont(); },
        [legend](const QFont& Font) {
          if (legend) legend->setFont(Font);
        });
    for (QAbstractAxis* each : chart->axes()) {
      const QPointer<QAbstractAxis> axis(each);
      RecordFont(
          rec, [axis] { return axis ? axis->labelsFont() : QFont(); },
          [axis](const QFont& Font) {
            if (axis) axis->setLabelsFont(Font);
          });
      RecordFont(
          rec, [axis] { return axis ? axis->titleFont() : QFont(); },
          [axis](const QFont& Font) {
            if (axis) axis->setTitleFont(Font);
          });
    }
  }
  records_.push_back(std::move(rec));
}

void TScale::RecordFont(TScaleRec& Rec, std::function<QFont()> Get, std::function<void(const QFont&)> Set) {
  const QFont font = Get();
  TFontRec recorded{std::move(Get), std::move(Set), font.pointSizeF() <= 0, 0};
  recorded.Height = recorded.Pixel ? font.pixelSize() : font.pointSizeF();
  Rec.Fonts.push_back(std::move(recorded));
}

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

void TScale::ContainerResize() {
  if (focusControl_ == nullptr) return;
  if (OnBeforeScale) OnBeforeScale(this);
  ScaleRecords();
  if (OnAfterScale) OnAfterScale(this);
}

void TScale::ContainerDestroyed() {
  FreeRecords();
  focusControl_ = nullptr;
}

void TScale::ScaleRecords() {
  // A container recorded without an extent gives no ratio: its controls
  // stay as they are.
  if (focusControl_ == nullptr || recordedClient_.width() <= 0 || recordedClient_.height() <= 0) return;
  const QSize client = focusControl_->size();
  const double kx = static_cast<double>(client.width()) / recordedClient_.width();
  const double ky = static_cast<double>(client.height()) / recordedClient_.height();
  const double k = std::min(kx, ky);
  for (auto each = records_.rbegin(); each != records_.rend(); ++each) {
    const TScaleRec& rec = *each;
    QWidget* control = rec.Control;
    if (control == nullptr) continue;  // gone since it was recorded
    if (rec.HasFrame) {
      auto* frame = static_cast<QFrame*>(control);
      frame->setMidLineWidth(Scaled(k, rec.MidLineWidth));
      frame->setLineWidth(Scaled(k, rec.LineWidth));
    }
    for (const TFontRec& recorded : rec.Fonts) {
      if (!ChangeFont || recorded.Height <= 0) continue;
      QFont font = recorded.Get();
      // A font cannot be drawn at no size at all.
      const int height = std::max(Scaled(k, recorded.Height), 1);
      if (recorded.Pixel)
        font.setPixelSize(height);
      else
        font.setPointSize(height);
      recorded.Set(font);
    }
    if (rec.Placement == TPlacement::Bounds)
      control->setGeometry(Scaled(kx, rec.Bounds.left()), Scaled(ky, rec.Bounds.top()),
                           Scaled(kx, rec.Bounds.width()), Scaled(ky, rec.Bounds.height()));
  }
}

// ---- TScaleAll ---------------------------------------------------------------------------------

void TScaleAll::RecordControls(QWidget* Container) { RecordTree(Container); }

void TScaleAll::RecordTree(QWidget* Parent) {
  for (QWidget* child : ChildControls(Parent)) {
    RecordControl(child);
    RecordTree(child);
  }
}
