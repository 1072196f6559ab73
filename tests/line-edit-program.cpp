// A Qt 6 line edit for the input method tests: the program a user writes in.
//
//     line-edit-program OUT [TITLE]
//
// After every change its whole text goes to OUT.txt, written beside its name and renamed
// into place, so a reader never sees half of it.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]) + QStringLiteral(".txt");
    QLineEdit edit;
    edit.setWindowTitle(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("velomarin-line-edit"));
    edit.resize(420, 60);
    const auto write = [&out](const QString& text) {
        QSaveFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.commit();
        }
    };
    QObject::connect(&edit, &QLineEdit::textChanged, write);
    edit.show();
    edit.setFocus();
    write(QString()); // an empty OUT.txt: the program is ready
    return application.exec();
}
