#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TARV"));
    QMessageBox::information(nullptr, QStringLiteral("Tarvane"),
                             QStringLiteral("Tarvane is being built: the main window is not there yet."));
    return 0;
}
