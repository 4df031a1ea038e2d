#pragma once
// What the window's charts offer the operator alike: the 3D look, the axes
// shown or not, and the value marks; their numbers written with the
// system's decimal separator, as the value tables write theirs.
#include <QChart>

namespace station {

class OperatorChart : public QChart {
  Q_OBJECT

 public:
  OperatorChart();
  // The 3D look. Qt's charts draw no depth: the chart casts a shadow instead,
  // and bar series stay side by side.
  void Set3D(bool On);
  bool Is3D() const { return view3D_; }
  void SetAxesVisible(bool On);
  bool AxesVisible() const;
  virtual void SetMarks(bool On) = 0;
  virtual bool Marks() const = 0;

 private:
  bool view3D_ = false;
};

}  // namespace station
