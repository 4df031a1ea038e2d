#pragma once
// The password panel: the owner code, the current password that grants the
// rights, and a new password with its confirmation. It floats over the
// window: open in the middle of it, closed as a small square beside the
// button that opens it, and it can be dragged by the mouse.
#include <QFrame>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace station {

class PasswordPanel : public QFrame {
  Q_OBJECT

 public:
  explicit PasswordPanel(QWidget* Parent);

  // Opens the panel in the middle of a client area of that size, at its
  // share of the area, or as large as its edits need where that is more.
  void Open(const QSize& Client);
  // The window's client area took this size: an open panel keeps its place
  // and size in proportion to it, as the window's other controls do, from
  // where it was opened or dragged to (so that sizes back and forth bring
  // it back), never smaller than its edits need nor out of the window.
  void FollowClient(const QSize& Client);
  // Closes it: the edits emptied, the panel a square of the button's height
  // with its right edge 2 pixels left of the button.
  void Close(const QRect& Button);
  // The closed square beside the button's new place; nothing else changes.
  void PlaceClosed(const QRect& Button);
  // Shown as the closed square (the edits out of sight and empty).
  bool Folded() const { return folded_; }
  // After the window was rescaled: the next opening places the panel anew.
  // What it shows, and the rights typed into it, stay.
  void MarkClosed() { PrlOpen = false; }
  // The new password and its confirmation are open exactly when the current
  // password was found for the code; the three edits in the colour of
  // editable controls then, else black.
  void ShowVerdict(bool Verdict, const QColor& EditColor);
  void EmptyEdits();

  bool PrlOpen = false;
  QLabel* PrlLabel5 = nullptr;  // the title, a handle for dragging
  QLabel* KodParolPanel = nullptr;
  QSpinBox* KodParolUpDown = nullptr;
  QLineEdit* TekPrlEdit = nullptr;
  QLabel* NovPrlLabel = nullptr;
  QLineEdit* NovPrlEdit = nullptr;
  QLabel* PodtvPrlLabel = nullptr;
  QLineEdit* PodtvPrlEdit = nullptr;
  QPushButton* VvodPrlButton = nullptr;

  // The current password changed: the code and the text to check.
  std::function<void(int Code, const std::string& Text)> OnCheck;
  // "Ввод" with a new password equal to its confirmation.
  std::function<void(int Code, const std::string& Parol)> OnChangeParol;

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void TekPrlEditChange();
  void PodtvPrlEditChange();
  void VvodPrlButtonClick();
  void KodParolUpDownClick();
  // The drag: from a point pressed to a point released, in panel coordinates.
  void DragFrom(const QPoint& At);
  void DragTo(const QPoint& At);
  // Place grown about its middle to what the edits need, then moved into
  // the client area where it stands out of it.
  QRect Fitted(QRect Place, const QSize& Client) const;
  // The panel was put there (its share of the client area when opened,
  // where the operator dragged it) in a client area of that size.
  void Placed(const QRect& Place, const QSize& Client);

  QWidget* contents_ = nullptr;
  bool folded_ = true;
  bool prlDrag_ = false;
  QPoint dragStart_;
  QRect placed_;        // where the open panel was put
  QSize placedClient_;  // the client area it was put in
};

}  // namespace station
