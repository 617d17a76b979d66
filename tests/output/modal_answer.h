#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tavo::testing {

// Answers the next modal window of type T once it is up: polls until
// QApplication::activeModalWidget() is a visible T other than `skip`, then runs
// `answer` on it. If none comes within five seconds it closes whatever modal
// window is up, so a test never hangs, and counts the miss in MissedModals().
inline int& MissedModals()
{
    static int missed = 0;
    return missed;
}

template <typename T>
void AnswerModal(std::function<void(T*)> answer, QWidget* skip = nullptr)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QPointer<QWidget> skipped(skip);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        T* wanted = qobject_cast<T*>(modal);
        const bool found = wanted && wanted->isVisible() && modal != skipped.data();
        if (!found && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (found) {
            answer(wanted);
        } else {
            ++MissedModals();
            if (modal)
                modal->close();
        }
    });
    timer->start(10);
}

} // namespace tavo::testing
