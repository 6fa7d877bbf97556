#include "print_options.h"

#include "cli_numbers.h"
#include "jobs.h"

#include <stdexcept>

std::vector<JobOption> printOptions()
{
    return {{QStringLiteral("--printer"), JobOption::Takes::OptionalValue}, valueOption("--copies"), valueOption("--pages")};
}

PrintChoice printChoice(const JobArgs& args, const QString& title)
{
    PrintChoice choice;
    choice.onPrinter = hasFlag(args, QStringLiteral("--printer"));
    if (choice.onPrinter)
        choice.settings.queue = optionValue(args, QStringLiteral("--printer"));
    const bool copies = hasFlag(args, QStringLiteral("--copies"));
    const bool pages = hasFlag(args, QStringLiteral("--pages"));
    if (!choice.onPrinter && (copies || pages))
        throw std::invalid_argument("--copies and --pages go with --printer");
    if (copies) {
        const qint64 n = asciiWholeNumber(optionValue(args, QStringLiteral("--copies")), QStringLiteral("--copies"));
        if (n < 1 || n > 1000000)
            throw std::invalid_argument(
                ("--copies needs a number of copies from 1, got " + QString::number(n)).toStdString());
        choice.settings.copies = static_cast<int>(n);
    }
    if (pages) {
        try {
            choice.settings.pages = vargo::print::parsePages(optionValue(args, QStringLiteral("--pages")));
        } catch (const vargo::print::PrintError& e) {
            throw std::invalid_argument(("--pages: " + e.message()).toStdString());
        }
    }
    choice.settings.title = title;
    return choice;
}

QString printedLine(const vargo::print::SubmittedJob& job)
{
    return QStringLiteral("Printed on %1: CUPS job %2 (%3 page(s)%4, %5)")
        .arg(job.queue)
        .arg(job.jobId)
        .arg(job.pages)
        .arg(job.copies > 1 ? QStringLiteral(" x %1 copies").arg(job.copies) : QString())
        .arg(job.raw ? QStringLiteral("raw ESC/P") : QStringLiteral("PDF pages"));
}
