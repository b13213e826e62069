#pragma once

#include "platform/overlays/RingProgressView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>

// The buffering pop-up: a dark box with a ring and a percentage in the middle of a host view.
// One is shown at a time for the whole process; all operations are class operations on the
// main thread.
class sonViewMovie : public platform::View {
    Q_OBJECT
public:
    // Shows a new ring on `host` and makes it the shared one; a ring already shown fades out.
    // The progress is not used: the label stays empty until the first value is set.
    static sonViewMovie* showActivityWithProgressFolat(double progress, QWidget* host);
    // Sets the shared ring's value (0 to 1); nothing when no ring is shown.
    static void setProgressFloat(double progress);
    // Takes the shared ring away at once; nothing when no ring is shown.
    static void removeView();
    // The ring shown now, if any.
    static sonViewMovie* shared();

    // The label text for a fraction: a whole percentage at least two characters wide.
    static QString percentText(double fraction);

    QWidget* originalView() const { return m_originalView; }
    platform::View* borderView() const { return m_borderView; }
    platform::RingProgressView* progressView() const { return m_progressView; }
    platform::Label* label() const { return m_label; }

private:
    explicit sonViewMovie(QWidget* host);
    // Shrinks to half size while fading out, then deletes itself.
    void animateRemove();

    QPointer<QWidget> m_originalView;
    platform::View* m_borderView = nullptr;
    platform::RingProgressView* m_progressView = nullptr;
    platform::Label* m_label = nullptr;
    bool m_removing = false;
};
