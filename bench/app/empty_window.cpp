// The reference for the start-up benchmark: the least a Qt Widgets program
// does to show a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Empty");
    window.resize(400, 400);
    window.show();
    return app.exec();
}
