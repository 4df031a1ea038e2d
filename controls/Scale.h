#pragma once
// TScale and TScaleAll: a window's contents grow and shrink with the window.
// Attached to a container, they record what its controls are at that
// moment (bounds, font heights, frame widths); on every resize of the
// container they set them anew from the recorded values and the ratio of
// the container's new size to its recorded size, so that scaling is never
// cumulative: back at the recorded size, the recorded layout returns.
//
// TScale records the container's own children, TScaleAll the whole tree
// below it.
//
// Bounds: a control placed by its parent's layout is left to that layout,
// which follows the container by itself (as a client-aligned control is
// left to its alignment); a control placed at fixed bounds in a plain
// container (QWidget, QFrame, QGroupBox without a layout, or the container
// itself) gets its bounds scaled; the inner parts of Qt's compound controls
// (a tab widget's bar, a view's scroll bars and heads) are placed by their
// control and left to it.
// Fonts (when ChangeFont): each control's font height, in points or in
// pixels as the font is given, times the smaller of the two ratios, but not
// below MinFontSize points (a font recorded smaller keeps its size); a chart
// view's chart has its title, legend and axis fonts scaled alike.
// Frames: a QFrame's line and mid-line widths, times the same ratio.
// Rounding is to the nearest integer, a tie to the even one.
//
// A resize to the size last scaled for (at first, the recorded one) changes
// nothing and fires no event: the window system repeats the size when a
// window is shown, and a pass over every control costs.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

class TScale : public QObject {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TScale(QObject* Owner = nullptr);
  ~TScale() override;

  // The container. Attaching records its controls and its client size and
  // takes its resize notifications, whatever Enabled says; the same
  // container again changes nothing; nullptr detaches.
  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* Value);

  // False at creation. Turned off it forgets the records (resizes then
  // change nothing); turned on it records the container anew.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);

  // Whether font heights are scaled; true at creation.
  bool ChangeFont = true;
  // The smallest size in points a font is scaled down to, so that text stays
  // readable; 0 at creation (no bound).
  double MinFontSize = 0;

  // Around every rescaling.
  TNotifyEvent OnBeforeScale;
  TNotifyEvent OnAfterScale;

  // The controls recorded.
  int RecordCount() const { return static_cast<int>(records_.size()); }

 protected:
  // The container's children, replacing any records.
  virtual void RecordControls(QWidget* Container);
  // One control: its bounds, frame widths and font.
  void RecordControl(QWidget* Control);
  void FreeRecords();
  // Every record from the current ratios.
  void ScaleRecords();
  // The container's size differs from the one recorded.
  bool Rescaled() const { return focusControl_ != nullptr && focusControl_->size() != recordedClient_; }

  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // How a control's bounds are kept.
  enum class TPlacement { Layout, Bounds, Owner };

  // A font of the control or of a part it draws, and its height as recorded.
  struct TFontRec {
    std::function<QFont()> Get;  // an empty font once the part is gone
    std::function<void(const QFont&)> Set;
    bool Pixel = false;  // the font is given in pixels, else in points
    double Height = 0;
    double PointsPerPixel = 0;  // of the control's screen, for MinFontSize in pixels
  };

  struct TScaleRec {
    QPointer<QWidget> Control;
    QRect Bounds;
    TPlacement Placement = TPlacement::Owner;
    bool HasFrame = false;
    int LineWidth = 0;
    int MidLineWidth = 0;
    std::vector<TFontRec> Fonts;
  };

  static void RecordFont(TScaleRec& Rec, const QWidget* Control, std::function<QFont()> Get,
                         std::function<void(const QFont&)> Set);
  // A recorded font's height at the ratio k.
  int ScaledHeight(const TFontRec& Font, double k) const;
  void ContainerResize();
  void ContainerDestroyed();
  TPlacement PlacementOf(const QWidget* Control) const;

  QPointer<QWidget> focusControl_;
  bool enabled_ = false;
  QSize recordedClient_;
  QSize scaledClient_;  // the size the controls stand for now
  // The newest record last; scaled newest first.
  std::vector<TScaleRec> records_;
  QMetaObject::Connection destroyed_;
};

class TScaleAll : public TScale {
  Q_OBJECT

 public:
  using TScale::TScale;

  // A page made after the container was recorded, put into it by Place:
  // the page and every control below it are recorded at the fonts and
  // frames they were made with (the page keeps its own font, not the scaled
  // one of where it is put), then scaled as the container is now.
  void Adopt(QWidget* Page, const std::function<void()>& Place);

 protected:
  // Every control below the container, each followed by its own children.
  void RecordControls(QWidget* Container) override;

 private:
  void RecordTree(QWidget* Parent);
};
