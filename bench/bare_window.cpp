// The yardstick for Velomarin's start-up: the least a Qt Widgets program does to show a
// window, one button in it.
#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPushButton button("Knopf");
    button.show();
    return app.exec();
}
