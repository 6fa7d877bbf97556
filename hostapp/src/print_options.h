#pragma once
// The print options of the headless jobs that can print on a CUPS queue
// instead of writing a file: --printer [QUEUE] [--copies N] [--pages A-B].

#include "jobs.h"
#include "vargo/print/printqueue.h"

#include <QString>
#include <QStringList>
#include <vector>

struct PrintChoice {
    bool onPrinter = false; ///< --printer was given
    vargo::print::JobSettings settings; ///< its queue (empty: CUPS's default), copies and pages
};

/// Reads the print options of `args`. --printer takes the next argument as
/// the queue unless it is another option (or there is none): then CUPS's
/// default destination prints. Throws std::invalid_argument (a usage error)
/// for --copies or --pages without --printer, --copies that is not a whole
/// number from 1, --pages that is not a page selection.
PrintChoice printChoice(const JobArgs& args, const QString& title);

/// The options printChoice reads, for a job's declaration.
std::vector<JobOption> printOptions();

/// The job's result line: the queue and the CUPS job id.
QString printedLine(const vargo::print::SubmittedJob& job);
