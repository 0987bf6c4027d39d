// Regenerates the project detail templates: korvath_make_project_templates <repository>/data/cll
#include "declaration/ProjectListTemplates.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Exactly one argument, the target folder, is required. A usage error returns 2, a failed
    // write prints the error and returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!kv::WriteProjectListTemplates(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
