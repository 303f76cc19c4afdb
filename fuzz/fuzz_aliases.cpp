// FileAliasEngine over any DbAliases.cfg: its operations must not break on what another program
// left in the file, a save must keep every line it does not change, and what was saved must
// read back.
//
// Input: the file up to the first 0x01 byte, then operations separated by 0x01, their fields by
// 0x02, texts in UTF-8:
//   I name                        IsAlias
//   A name 02 driver [02 param]…  AddAlias
//   M name [02 param]…            ModifyAlias
//   S                             SaveConfigFile
// Any other operation is skipped. The engine saves once more at the end.

#include "Errors.h"
#include "FileAliasEngine.h"
#include "FuzzText.h"
#include "IniDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace FuzzText;

namespace {

constexpr std::size_t MaxOperations = 8;

// A private folder for the file, made once in the system's temporary folder (scripts/fuzz.sh
// points TMPDIR at memory, so that the saves' syncs cost little).
const QString& configPath()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/calvex-fuzz-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("DbAliases.cfg"));
    FUZZ_CHECK(folder.isValid());
    return path;
}

QByteArray fileBytes()
{
    QFile file(configPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Operation
{
    char kind = 0;
    QString name;
    QString driver;
    QStringList params;
};

// Names as the file's readers take them: blanks trimmed, A-Z folded, nothing else.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool namesMatch(const QString& a, const QString& b)
{
    const QString x = trimBlanks(a), y = trimBlanks(b);
    return sameName(std::u16string_view(reinterpret_cast<const char16_t*>(x.utf16()), x.size()),
                    std::u16string_view(reinterpret_cast<const char16_t*>(y.utf16()), y.size()));
}

QString paramName(const QString& param)
{
    return trimBlanks(param.section(QLatin1Char('='), 0, 0));
}

QString paramValue(const QString& param)
{
    return param.mid(param.indexOf(QLatin1Char('=')) + 1);
}

bool isType(const QString& param)
{
    return namesMatch(paramName(param), QStringLiteral("TYPE"));
}

// What the engine has accepted and what it has saved, told in the file's own terms.
class Model
{
public:
    explicit Model(const IniDocument& original) : m_original(original) {}

    void accept(const Operation& operation) { m_pending.push_back(operation); }
    // A save may fail only on a text that the file's encoding cannot hold.
    bool pendingEncodable() const
    {
        for (const Operation& op : m_pending) {
            bool held = encodable(op.name);
            if (op.kind == 'A')
                held = held && encodable(QStringLiteral("TYPE=") + op.driver);
            for (const QString& param : op.params) {
                if (isType(param))
                    continue;
                held = held && (op.kind == 'A'
                                    ? encodable(param)
                                    : encodable(paramName(param)) && encodable(paramValue(param)));
            }
            if (!held)
                return false;
        }
        return true;
    }
    // An alias in `file` (the file as last saved) or added since; the lines before the first
    // section are none.
    bool isAlias(const QString& name, const IniDocument& file) const
    {
        const auto bytes = encoded(trimBlanks(name));
        bool found = !trimBlanks(name).isEmpty() && bytes && file.hasSection(*bytes);
        for (const Operation& op : m_pending)
            found = found || (op.kind == 'A' && namesMatch(op.name, name));
        return found;
    }
    void saved()
    {
        for (const Operation& op : m_pending) {
            if (op.kind == 'A') {
                m_added.append(op.name);
                assign(op.name, QStringLiteral("TYPE"), op.driver, true);
            } else {
                m_modified.push_back(unitsOf(*encoded(op.name), wide()));
            }
            for (const QString& param : op.params) {
                if (!isType(param))
                    assign(op.name, paramName(param), paramValue(param), op.kind == 'A');
            }
        }
        m_pending.clear();
    }
    void failed() { m_pending.clear(); }

    bool changedNothing() const { return m_added.isEmpty() && m_modified.empty(); }
    const QStringList& added() const { return m_added; }

    // Each parameter saved last for a name reads back as set: an added alias has each of its
    // parameters, a modified one only those it had.
    void checkValues(const IniDocument& saved) const
    {
        for (const Assignment& a : m_assignments) {
            const std::optional<QByteArray> got = saved.value(a.alias, a.key);
            FUZZ_CHECK(got || !a.added);
            if (got && a.value)
                FUZZ_CHECK(*got == *a.value);
        }
    }

    // The saved file keeps the original's lines where they were, byte for byte; only the value
    // of a key line in a modified alias's section may differ. New aliases follow them.
    void checkKept(const File& before, const File& after) const
    {
        FUZZ_CHECK(after.mark == before.mark && after.tail == before.tail);
        const Units& text = before.text;
        const Units& now = after.text;
        std::vector<std::u16string_view> seen;
        bool inModified = false; // the lines before the first section belong to no alias
        size_t at = 0;
        for (size_t pos = 0; pos < text.size();) {
            const Line line = lineAt(text, pos);
            std::u16string_view name;
            const bool header = headerName(line.content, &name);
            if (header) {
                bool first = true;
                for (auto other : seen)
                    first = first && !sameName(other, name);
                seen.push_back(name);
                inModified = false;
                for (const Units& alias : m_modified)
                    inModified = inModified || (first && sameName(trimmed(alias), name));
            }
            const size_t equals = line.content.find(u'=');
            if (inModified && !header && equals != Units::npos) {
                const auto kept = line.content.substr(0, equals + 1);
                FUZZ_CHECK(now.compare(at, kept.size(), kept) == 0);
                at = std::min(now.find_first_of(u"\r\n", at), now.size());
            } else {
                FUZZ_CHECK(now.compare(at, line.content.size(), line.content) == 0);
                at += line.content.size();
            }
            FUZZ_CHECK(now.compare(at, line.end.size(), line.end) == 0);
            at += line.end.size();
            pos += line.content.size() + line.end.size();
        }
    }

private:
    struct Assignment
    {
        QByteArray alias;
        QByteArray key;
        std::optional<QByteArray> value; // nothing when it does not read back as set
        bool added;
    };

    bool wide() const { return m_original.encoding() == IniDocument::Encoding::Utf16LEBom; }
    std::optional<QByteArray> encoded(const QString& text) const { return m_original.encode(text); }
    bool encodable(const QString& text) const { return encoded(text).has_value(); }

    // The last value set for a name stands: an earlier one of the same name goes.
    void assign(const QString& alias, const QString& key, const QString& value, bool added)
    {
        const QByteArray a = *encoded(alias), k = *encoded(key);
        const auto same = [&](const Assignment& other) {
            return sameName(trimmed(unitsOf(other.alias, wide())), trimmed(unitsOf(a, wide()))) &&
                   sameName(trimmed(unitsOf(other.key, wide())), trimmed(unitsOf(k, wide())));
        };
        bool wasAdded = added;
        for (auto it = m_assignments.begin(); it != m_assignments.end();) {
            if (same(*it)) {
                wasAdded = wasAdded || it->added;
                it = m_assignments.erase(it);
            } else {
                ++it;
            }
        }
        const auto bytes = encoded(value);
        m_assignments.push_back({a, k, bytes ? readBack(*bytes) : std::nullopt, wasAdded});
    }

    const IniDocument& m_original;
    std::vector<Operation> m_pending;
    QStringList m_added;
    std::vector<Units> m_modified;
    std::vector<Assignment> m_assignments;
};

std::vector<Operation> operationsOf(QByteArrayView input)
{
    std::vector<Operation> operations;
    for (const QByteArray& record : input.toByteArray().split('\x01')) {
        if (record.isEmpty() || operations.size() >= MaxOperations)
            continue;
        Operation op;
        op.kind = record.front();
        QStringList fields = QString::fromUtf8(record.sliced(1)).split(QChar(2));
        op.name = fields.takeFirst();
        if (op.kind == 'A')
            op.driver = fields.isEmpty() ? QString() : fields.takeFirst();
        op.params = fields;
        operations.push_back(op);
    }
    return operations;
}

void discardMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(discardMessages); // a failed save's warning is expected here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf('\x01');
    const QByteArray original = cut < 0 ? QByteArray(input) : input.first(cut);
    const std::vector<Operation> operations =
        operationsOf(cut < 0 ? QByteArrayView() : QByteArrayView(input).sliced(cut + 1));

    const QString& path = configPath();
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(original) == original.size());
    }
    const IniDocument document = IniDocument::fromBytes(original);
    Model model(document);
    QByteArray lastSaved = original;
    IniDocument saved = document;
    {
        FileAliasEngine engine(path, std::chrono::milliseconds(200));
        auto save = [&] {
            const bool encodable = model.pendingEncodable();
            try {
                engine.SaveConfigFile();
            } catch (const EngineError&) {
                FUZZ_CHECK(!encodable);
                FUZZ_CHECK(fileBytes() == lastSaved); // a failed save leaves the file as it was
                model.failed();
                return;
            }
            model.saved();
            lastSaved = fileBytes();
            saved = IniDocument::fromBytes(lastSaved);
        };
        for (const Operation& op : operations) {
            try {
                switch (op.kind) {
                case 'I':
                    FUZZ_CHECK(engine.IsAlias(op.name) == model.isAlias(op.name, saved));
                    break;
                case 'A':
                    engine.AddAlias(op.name, op.driver, op.params);
                    FUZZ_CHECK(engine.IsAlias(op.name));
                    model.accept(op);
                    break;
                case 'M':
                    engine.ModifyAlias(op.name, op.params);
                    model.accept(op);
                    break;
                case 'S':
                    save();
                    break;
                }
            } catch (const EngineError&) {
                // Refused at once: a name, driver or parameter the file cannot hold, an alias
                // that exists already or does not exist; a refusal changes nothing.
            }
        }
        save();
    }

    const QByteArray bytes = fileBytes();
    FUZZ_CHECK(bytes == lastSaved);
    if (model.changedNothing())
        FUZZ_CHECK(bytes == original);
    model.checkKept(fileOf(original), fileOf(bytes));
    model.checkValues(IniDocument::fromBytes(bytes));
    FileAliasEngine fresh(path);
    for (const QString& name : model.added())
        FUZZ_CHECK(fresh.IsAlias(name));
    return 0;
}
