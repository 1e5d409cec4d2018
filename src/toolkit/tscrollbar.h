#ifndef TOOLKIT_TSCROLLBAR_H
#define TOOLKIT_TSCROLLBAR_H

#include <QScrollBar>

// A text area's scroll bar. Its text area sets its page step to the lines it
// shows at every change of the text's height, and Qt repaints a scroll bar
// for every new step, although the page step shows only as the slider's
// length: so a new step repaints it only when the slider would change. It
// fills its own background, in the colour that shows behind it anyway, so
// that a change of its repaints it alone and not the panels behind.
class TScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    TScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect sliderRect() const;

    QRect paintedSlider;
};

#endif
