// The floor of a launch: a Qt Widgets window with one label, shown.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Kavrin"));
    window.resize(320, 480);
    window.show();
    return QApplication::exec();
}
