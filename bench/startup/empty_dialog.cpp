// The baseline: an empty Qt dialog, shown, then ended as soon as the event queue is empty.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(694, 396);
    dialog.show();
    QTimer::singleShot(0, &dialog, &QDialog::close);
    return app.exec();
}
