// handwritten-page OUT.bmp [--dpi N] [--mono]: writes a sample page of
// handwriting (see handwritten_page.h) for screenshots and measurements.
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

#include "handwritten_page.h"
#include "sheet_writer.h"

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    int dpi = 300;
    auto form = tavo::testing::PageForm::Rgb24;
    QString out;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--dpi") && i + 1 < arguments.size())
            dpi = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--mono"))
            form = tavo::testing::PageForm::Mono1;
        else
            out = arguments[i];
    }
    if (out.isEmpty() || dpi < 10 || dpi > 1200) {
        std::fprintf(stderr, "usage: handwritten-page OUT.bmp [--dpi N] [--mono]\n");
        return 2;
    }
    const QImage page = tavo::testing::HandwrittenPage(dpi);
    tavo::testing::WriteFile(out.toStdString(), tavo::testing::PageBitmap(page, form));
    std::printf("%s: %d x %d\n", qPrintable(out), page.width(), page.height());
    return 0;
}
