// Regenerates the review's report templates: korvath_make_review_templates <repository>/data/cll
#include "review/ReviewTemplates.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Exactly one argument, the target folder; a wrong count exits with 2, kept apart from 1 for a
    // failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!kv::WriteReviewTemplates(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
