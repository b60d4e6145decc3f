#pragma once
// The application's dialogs as a user meets them, at GUI size 1.0 and 1.5, for the screenshot
// runs: "look_<name>_s10.png" and "look_<name>_s15.png", each with a "look_<name>_sNN.txt"
// beside it that lists the rectangles holding text ("x y w h", one a line), so a test can
// measure the contrast of the text against its background on the rendered pixels.
//
// Thread contract: GUI thread only.

#include <QRect>
#include <QString>
#include <QVector>
#include <vector>

class QWidget;
class tcApWidget;

class tcLookShots {
public:
    // The dialogs rendered, in order.
    static QStringList names();
    static QString file_base(const QString& name, double scale);
    // Renders every dialog of names() at every scale into dir. The GUI size of the dialogs is
    // restored afterwards. False when a picture or list cannot be written.
    static bool render(tcApWidget* window, const QString& dir,
                       const std::vector<double>& scales = {1.0, 1.5});
    // Where top shows enabled text (labels, buttons, fields, list rows and headers, menu
    // titles), in top's coordinates. Icons beside row text are left out.
    static QVector<QRect> text_regions(QWidget* top);
};
