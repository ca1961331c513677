// Placeholder until the main window lands.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label("Tarvel: the main window is not built yet.");
    label.setWindowTitle("Tarvel");
    label.show();
    return app.exec();
}
