#include "station/pages/PasswordPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"
#include "station/Panels.h"

namespace station {

namespace {

QLineEdit* NewMaskedEdit() {
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

int Round(double Value) { return static_cast<int>(std::lround(Value)); }

}  // namespace

PasswordPanel::PasswordPanel(QWidget* Parent) : QFrame(Parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  contents_ = new QWidget(this);
  PrlLabel5 = new QLabel("Введите пароль");
  PrlLabel5->setAlignment(Qt::AlignCenter);
  PrlLabel5->setCursor(Qt::SizeAllCursor);
  KodParolPanel = new QLabel("1");
  KodParolPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  KodParolPanel->setAlignment(Qt::AlignCenter);
  KodParolUpDown = new QSpinBox;
  KodParolUpDown->setRange(1, 9);
  TekPrlEdit = NewMaskedEdit();
  NovPrlEdit = NewMaskedEdit();
  PodtvPrlEdit = NewMaskedEdit();
  NovPrlLabel = new QLabel("Новый пароль:");
  PodtvPrlLabel = new QLabel("Подтверждение:");
  VvodPrlButton = new QPushButton("Ввод");
  for (QWidget* closed : std::initializer_list<QWidget*>{NovPrlEdit, PodtvPrlEdit, NovPrlLabel, PodtvPrlLabel,
                                                         VvodPrlButton})
    closed->setEnabled(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Код"), 0, 0);
  auto* code = new QHBoxLayout;
  code->addWidget(KodParolPanel, 1);
  code->addWidget(KodParolUpDown);
  grid->addLayout(code, 0, 1);
  grid->addWidget(new QLabel("Действ. пароль:"), 1, 0);
  grid->addWidget(TekPrlEdit, 1, 1);
  grid->addWidget(NovPrlLabel, 2, 0);
  grid->addWidget(NovPrlEdit, 2, 1);
  grid->addWidget(PodtvPrlLabel, 3, 0);
  grid->addWidget(PodtvPrlEdit, 3, 1);
  grid->addWidget(VvodPrlButton, 4, 1, Qt::AlignRight);
  auto* column = new QVBoxLayout(contents_);
  column->addWidget(PrlLabel5);
  column->addLayout(grid);
  column->addStretch();
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(2, 2, 2, 2);
  frame->addWidget(contents_);
  contents_->hide();

  connect(TekPrlEdit, &QLineEdit::textChanged, this, &PasswordPanel::TekPrlEditChange);
  connect(PodtvPrlEdit, &QLineEdit::textChanged, this, &PasswordPanel::PodtvPrlEditChange);
  connect(VvodPrlButton, &QPushButton::clicked, this, &PasswordPanel::VvodPrlButtonClick);
  connect(KodParolUpDown, &QSpinBox::valueChanged, this, &PasswordPanel::KodParolUpDownClick);
}

void PasswordPanel::Open(const QSize& Client) {
  PrlOpen = true;
  folded_ = false;
  const int w = Client.width();
  const int h = Client.height();
  contents_->show();
  const QRect share(w / 2 - Round(w * 4.0 / 21), h / 2 - Round(h * 52.0 / 375), Round(w * 8.0 / 21),
                    Round(h * 104.0 / 375));
  setGeometry(Fitted(share, Client));
  Placed(share, Client);
  raise();
  TekPrlEdit->setFocus();
}

void PasswordPanel::FollowClient(const QSize& Client) {
  if (folded_ || placedClient_.isEmpty()) return;
  const double kx = static_cast<double>(Client.width()) / placedClient_.width();
  const double ky = static_cast<double>(Client.height()) / placedClient_.height();
  const auto scaled = [](double k, int Value) { return static_cast<int>(platform::RoundHalfEven(k * Value)); };
  setGeometry(Fitted({scaled(kx, placed_.left()), scaled(ky, placed_.top()), scaled(kx, placed_.width()),
                      scaled(ky, placed_.height())},
                     Client));
}

QRect PasswordPanel::Fitted(QRect Place, const QSize& Client) const {
  // In a small window the share is too small for the edits: the panel grows
  // about its middle to what they need.
  const QSize need = minimumSizeHint();
  if (need.width() > Place.width() || need.height() > Place.height()) {
    const QPoint middle = Place.center();
    Place.setSize(Place.size().expandedTo(need));
    Place.moveCenter(middle);
  }
  Place.moveLeft(std::clamp(Place.left(), 0, std::max(Client.width() - Place.width(), 0)));
  Place.moveTop(std::clamp(Place.top(), 0, std::max(Client.height() - Place.height(), 0)));
  return Place;
}

void PasswordPanel::Placed(const QRect& Place, const QSize& Client) {
  placed_ = Place;
  placedClient_ = Client;
}

void PasswordPanel::Close(const QRect& Button) {
  PrlOpen = false;
  folded_ = true;
  EmptyEdits();
  contents_->hide();
  PlaceClosed(Button);
}

void PasswordPanel::PlaceClosed(const QRect& Button) {
  const int side = Button.height();
  setGeometry(Button.left() - 2 - side, Button.top(), side, side);
}

void PasswordPanel::EmptyEdits() {
  for (QLineEdit* edit : {TekPrlEdit, NovPrlEdit, PodtvPrlEdit}) edit->clear();
}

void PasswordPanel::ShowVerdict(bool Verdict, const QColor& EditColor) {
  for (QWidget* control : std::initializer_list<QWidget*>{NovPrlEdit, PodtvPrlEdit, NovPrlLabel, PodtvPrlLabel})
    control->setEnabled(Verdict);
  for (QLineEdit* edit : {TekPrlEdit, NovPrlEdit, PodtvPrlEdit}) SetTextColor(edit, Verdict ? EditColor : Qt::black);
}

namespace {

// A password's characters, cleared once used.
void Wipe(std::string& Text) {
  std::fill(Text.begin(), Text.end(), '\0');
  Text.clear();
}

}  // namespace

void PasswordPanel::TekPrlEditChange() {
  std::string text = TekPrlEdit->text().toStdString();
  if (OnCheck) OnCheck(KodParolUpDown->value(), text);
  Wipe(text);
}

void PasswordPanel::PodtvPrlEditChange() {
  if (!PodtvPrlEdit->text().isEmpty()) VvodPrlButton->setEnabled(PodtvPrlEdit->text() == NovPrlEdit->text());
}

void PasswordPanel::VvodPrlButtonClick() {
  const QString parol = NovPrlEdit->text();
  if (parol.isEmpty() || parol != PodtvPrlEdit->text()) return;
  std::string text = parol.toStdString();
  if (OnChangeParol) OnChangeParol(KodParolUpDown->value(), text);
  Wipe(text);
  // Emptying the current password withdraws the rights until it is typed again.
  EmptyEdits();
}

void PasswordPanel::KodParolUpDownClick() {
  KodParolPanel->setText(QString::number(KodParolUpDown->value()));
  TekPrlEdit->clear();
}

void PasswordPanel::DragFrom(const QPoint& At) {
  if (!PrlOpen) return;
  prlDrag_ = true;
  dragStart_ = At;
}

void PasswordPanel::DragTo(const QPoint& At) {
  if (!prlDrag_) return;
  prlDrag_ = false;
  move(pos() + At - dragStart_);
  if (parentWidget() != nullptr) Placed(geometry(), parentWidget()->size());
}

void PasswordPanel::mousePressEvent(QMouseEvent* Event) {
  // The panel's face and its title drag it; the presses the labels leave
  // reach the panel in its own coordinates.
  const QPoint at = Event->position().toPoint();
  const QWidget* under = childAt(at);
  if (under == nullptr || under == contents_ || under == PrlLabel5) DragFrom(at);
  QFrame::mousePressEvent(Event);
}

void PasswordPanel::mouseReleaseEvent(QMouseEvent* Event) {
  DragTo(Event->position().toPoint());
  QFrame::mouseReleaseEvent(Event);
}

}  // namespace station
