#pragma once

#include <QObject>

#include <functional>

// Start-up work that the user need not wait for to see the application: held
// while no window of the application is on screen, and run once one has been
// exposed and painted, in the order it was asked for, in a later turn of the
// event loop than that paint. Asked while a window is on screen, it runs in
// the next turn. Work whose context is gone by then does not run.
namespace FirstPaint {

void whenPainted(QObject* context, std::function<void()> work);

} // namespace FirstPaint
