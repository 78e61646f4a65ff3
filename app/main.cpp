// The program block of Zorvo: creates the start-up module and the main window
// and runs the event loop.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvo"));
    return 0;
}
