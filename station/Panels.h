#pragma once
// Panels of the station window: a caption on a coloured, framed face, as the
// form's panels show states and values.
#include <QColor>
#include <QLabel>
#include <QString>

namespace station {

QLabel* NewPanel(const QString& caption);
void SetPanelColor(QLabel* panel, const QColor& color);
QColor PanelColor(const QLabel* panel);

}  // namespace station
