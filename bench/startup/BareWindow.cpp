// The yardstick: a bare Qt Widgets window with one label, started the way the program starts.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel("Orvanta"));
    window.show();
    return QApplication::exec();
}
