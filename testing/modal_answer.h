#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tavo::testing {

// How long an answer waits for its dialog. Generous: a loaded machine or a
// sanitizer build takes a while to show a window, and only a test that is
// already wrong ever waits this long.
inline constexpr int kModalWaitMs = 60000;

// The answers still waiting for their dialogs.
inline QObject& PendingAnswers()
{
    static QObject holder;
    return holder;
}

// How many answers gave up because their dialog never came.
inline int& MissedModals()
{
    static int missed = 0;
    return missed;
}

// Drops the answers no dialog took and says how many there were: a test that
// ends with one waiting expected a dialog that never came.
inline int ForgetPendingAnswers()
{
    int waiting = 0;
    for (QTimer* timer : PendingAnswers().findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        waiting += timer->isActive() ? 1 : 0;
        delete timer;
    }
    return waiting;
}

// Runs `answer` on the next modal dialog of type T once it is up and visible
// (and is not `skip`); the test goes on into the call that opens the dialog.
// When none comes within kModalWaitMs, the answer gives up: it closes whatever
// modal window is up, so the test cannot hang, counts the miss in
// MissedModals() and fails the test that is running.
template <typename T>
void AnswerModal(std::function<void(T*)> answer, QWidget* skip = nullptr)
{
    auto* timer = new QTimer(&PendingAnswers());
    const QDeadlineTimer deadline(kModalWaitMs);
    const QPointer<QWidget> skipped(skip);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        T* wanted = qobject_cast<T*>(modal);
        const bool found = wanted && wanted->isVisible() && modal != skipped.data();
        if (!found && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (found) {
            answer(wanted);
            return;
        }
        ++MissedModals();
        if (modal)
            modal->close();
        QTest::qFail("the dialog awaited never came up", __FILE__, __LINE__);
    });
    timer->start(10);
}

} // namespace tavo::testing
