// Host jobs of the web-service contracts: the WSDL of a registered interface.
#include "areas.h"

#include "library_loader.h"
#include "vargo/io/file_name.h"
#include "vargo/io/staged_file.h"
#include "vargo/soap/registry.h"
#include "vargo/soap/wsdl.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <stdexcept>

namespace {

// Shared by jobWsdl and contractsDemo. A WriteError is reworded as a std::runtime_error, so their
// callers see one plain message with the displayed file name and the reason.
void writeFile(const QString& path, const QByteArray& data)
{
    try {
        vargo::io::writeAtomically(path, [&](QIODevice& d) {
            // write() may take fewer bytes than given or return -1; both differ from data.size()
            // and count as a failed write.
            if (d.write(data) != data.size())
                throw vargo::io::WriteError(path, d.errorString());
        });
    } catch (const vargo::io::WriteError& e) {
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(vargo::io::displayName(path), e.reason()).toStdString());
    }
}

int jobWsdl(JobContext& c)
{
    const QString name = optionValue(c.args, QStringLiteral("--interface"));
    const QString output = optionValue(c.args, QStringLiteral("--output"));
    // An option given with an empty value is refused like one left out, before the library is
    // loaded.
    if (name.isEmpty() || output.isEmpty())
        throw std::invalid_argument("wsdl needs --interface NAME and --output FILE");
    // Loading the library fills the registries (no database needed).
    LibraryLoader library;
    // The WSDL is built before writeFile is entered, so if generateWsdl throws, the output has not
    // been touched.
    writeFile(output, vargo::soap::generateWsdl(name));
    c.out << "Wrote " << vargo::io::displayName(output) << '\n';
    return 0;
}

} // namespace

std::vector<Job> contractsJobs()
{
    return {{QStringLiteral("wsdl"),
             QStringLiteral("--interface NAME --output FILE"),
             QStringLiteral("WSDL 1.1 of a registered service interface (ICTe, IMDFe, INFe, ICargas, "
                            "ATMWebSvrPortType)"),
             false,
             jobWsdl,
             {valueOption("--interface"), valueOption("--output")}}};
}

void contractsMenu(QMenu*, HostSession&, QWidget*)
{
}

// Writes ICTe.wsdl and ATMWebSvrPortType.wsdl into outputDir; unlike jobWsdl it creates no
// LibraryLoader of its own.
void contractsDemo(JobContext& c, const QString& outputDir, QStringList& written)
{
    // The library is already loaded by the demo's session: the registries are full.
    for (const char* name : {"ICTe", "ATMWebSvrPortType"}) {
        const QString path = QDir(outputDir).filePath(QStringLiteral("%1.wsdl").arg(QLatin1String(name)));
        demoOutput(c, written, path, [&] {
            writeFile(path, vargo::soap::generateWsdl(QLatin1String(name)));
            return 0;
        });
    }
}
