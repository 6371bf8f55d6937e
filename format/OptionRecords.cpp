/*
 * Turns each option record into the lines of its file and back, and turns those lines into file
 * bytes and back. Each toLines() fills a LineWriter sized to the record's line count, setting
 * positions by their enum values and writing flags in the record's own convention, "1"/"0" or
 * "1"/"2". Each fromLines() wraps the lines in a LineReader, which gives empty text, an off flag
 * or a fallback number for a line that is absent or unreadable. EncodeLines and OptionFileLines
 * sit on either side: the first ends every line with CR LF in the ANSI page, and the second
 * decodes and splits the bytes, dropping the empty piece after the final break.
 */
#include "format/OptionRecords.h"

#include "platform/Platform.h"
#include "util/HexText.h"
#include "util/UnitCommentfunctions.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace ff::format {

namespace {

// Prefix of the document's name in the working folder; WinSetBrower::fromLines strips it again to
// recover the extension.
const QString kTildes = QStringLiteral("~~~~~");

// There are two flag conventions: flag10 writes off as "0" and flag12 writes off as "2".
// LineReader::flag reads either one, because only "1" counts as on.
QString flag10(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
QString flag12(bool on) { return on ? QStringLiteral("1") : QStringLiteral("2"); }

// The lines of one file under construction, each set once by position.
class LineWriter {
public:
    // Starts with count empty lines, so a position that is never set is written as an empty line;
    // every index passed to the setters must be below count.
    explicit LineWriter(int count) : m_lines(count) {}
    // Text passes through OneLine so that a value holding a break cannot push every later position
    // down a line.
    void text(int line, const QString& value) { m_lines[line] = OneLine(value); }
    void number(int line, int32_t value) { m_lines[line] = QString::number(value); }
    void flag10(int line, bool on) { m_lines[line] = format::flag10(on); }
    void flag12(int line, bool on) { m_lines[line] = format::flag12(on); }
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The lines of a file as the player reads them: by position, a missing line
// reading as empty.
class LineReader {
public:
    explicit LineReader(const QStringList& lines) : m_lines(lines) {}
    bool has(int line) const { return line >= 0 && line < m_lines.size(); }
    QString text(int line) const { return has(line) ? m_lines[line] : QString(); }
    // "1" is on, anything else off.
    bool flag(int line) const { return text(line).trimmed() == QLatin1String("1"); }
    int32_t number(int line, int32_t fallback) const
    {
        int32_t v = 0;
        // v is taken only when the parse succeeds, so a missing line or text such as "abc" yields
        // the fallback.
        return ParseWholeNumber(text(line), v) ? v : fallback;
    }
    TypedNumber typed(int line, int32_t fallback) const { return TypedNumber::read(text(line), fallback); }

private:
    // Holds a reference, not a copy: the list must outlive the reader, which each fromLines()
    // ensures by using the reader only within its own call.
    const QStringList& m_lines;
};

QStringList oneLineEach(const QStringList& values)
{
    QStringList lines;
    lines.reserve(values.size());
    for (const QString& v : values)
        lines << OneLine(v);
    return lines;
}

} // namespace

// ---- Text ------------------------------------------------------------------------

QByteArray EncodeLines(const QStringList& lines)
{
    // The last line also gets CR LF, so ["a", "b"] becomes "a\r\nb\r\n"; OptionFileLines drops the
    // empty piece this leaves after the split.
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    return platform::toAnsi(text);
}

QStringList OptionFileLines(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QString text;
    // Only data that starts with a byte-order mark gets an encoding here; every other file falls
    // to the ANSI branch.
    if (auto enc = QStringConverter::encodingForData(bytes)) {
        QStringDecoder dec(*enc, QStringConverter::Flag::Stateless);
        text = dec(bytes);
        // Drops a leading U+FEFF if the decoder leaves one, so it never becomes part of the first
        // line's text.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        text = platform::fromAnsi(bytes);
    }
    // CR LF is tried before a lone CR, so a Windows break counts as one break and not as two with
    // an empty line between them.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // For "a\r\n\r\n" the split gives "a", "", "": only the final empty piece is removed below, so
    // the blank second line survives.
    QStringList lines = text.split(lineBreak);
    // The break after the last line does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteOptionFile(const QString& path, const QStringList& lines) { WriteBinaryFile(path, EncodeLines(lines)); }

// Returns the value untouched when it has no break. CR LF is replaced before lone CR and LF so
// that it yields one space: "a\r\nb" becomes "a b", while "a\n\nb" becomes "a  b".
QString OneLine(const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString out = value;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

bool ParseWholeNumber(const QString& line, int32_t& value)
{
    bool ok = false;
    const int v = line.trimmed().toInt(&ok, 10);
    // value is written only on success; TypedNumber::read relies on this to keep its fallback when
    // the text is no number.
    if (ok)
        value = v;
    return ok;
}

TypedNumber TypedNumber::read(const QString& line, int32_t fallback)
{
    // value starts as the fallback and is overwritten only by a successful parse, while text keeps
    // the line as read: " 12 " gives text " 12 " and value 12.
    TypedNumber n{line, fallback};
    ParseWholeNumber(line, n.value);
    return n;
}

// ---- winsetbrower.dll ----------------------------------------------------------------

QString WinSetBrower::documentName() const { return kTildes + extension; }

QStringList WinSetBrower::toLines() const
{
    LineWriter out(LineCount);
    out.text(DocumentName, documentName());
    // Reserved lines are written as "0" and never read back.
    out.number(Reserved2, 0);
    out.flag10(StartImage, startImage);
    out.flag10(EndImage, endImage);
    out.number(Reserved5, 0);
    out.text(Identifier, identifier);
    out.number(Reserved7, 0);
    out.flag10(ClosePrograms, closePrograms);
    return out.lines();
}

WinSetBrower WinSetBrower::fromLines(const QStringList& lines)
{
    const LineReader in(lines);
    WinSetBrower r;
    const QString name = in.text(DocumentName);
    // A name without the tilde prefix yields an empty extension, and so does "~~~~~" alone.
    r.extension = name.startsWith(kTildes) ? name.mid(kTildes.size()) : QString();
    r.startImage = in.flag(StartImage);
    r.endImage = in.flag(EndImage);
    r.identifier = in.text(Identifier);
    r.closePrograms = in.flag(ClosePrograms);
    return r;
}

// ---- wateroptions.dll -------------------------------------------------------------

QStringList WaterOptions::toLines() const
{
    // The number at position 0 tells the reader which layout follows, and each form writes its own
    // line count; None is the single line "0".
    switch (form) {
    case Form::None: return {QStringLiteral("0")};
    case Form::Text: {
        LineWriter out(TextLineCount);
        out.number(TextForm, 1);
        out.text(TextAddress, address);
        out.text(Text, text);
        out.text(Left, left.text);
        out.text(Top, top.text);
        out.text(Width, width.text);
        out.text(Height, height.text);
        out.flag10(TransparentBackground, transparentBackground);
        out.text(Font, fontDescriptor);
        out.text(BackColour, ColourToHex(backColour));
        out.number(Placement, placement);
        out.flag10(AppearCycle, appearCycle);
        out.number(Horizontal, horizontal);
        out.number(Vertical, vertical);
        return out.lines();
    }
    case Form::Image: {
        LineWriter out(ImageLineCount);
        out.number(ImageForm, 2);
        out.text(ImageAddress, address);
        out.text(ImageLeft, left.text);
        out.text(ImageTop, top.text);
        // Written as 100; fromLines does not read it.
        out.number(ImageReserved, 100);
        return out.lines();
    }
    }
    // Reached only for a form value outside the three enumerators.
    return {};
}

WaterOptions WaterOptions::fromLines(const QStringList& lines)
{
    const LineReader in(lines);
    WaterOptions r;
    // TextForm and ImageForm are both position 0, so one read selects the layout. Any value other
    // than "1" or "2", including an empty file, leaves form None with every field at its default.
    const QString form = in.text(TextForm).trimmed();
    if (form == QLatin1String("1")) {
        r.form = Form::Text;
        r.address = in.text(TextAddress);
        r.text = in.text(Text);
        r.left = in.typed(Left, kPositionFallback);
        r.top = in.typed(Top, kPositionFallback);
        r.width = in.typed(Width, kPositionFallback);
        r.height = in.typed(Height, kPositionFallback);
        r.transparentBackground = in.flag(TransparentBackground);
        r.fontDescriptor = in.text(Font);
        // Only the first eight characters are parsed; if ParseHex32 rejects them, the fallback
        // colour is used.
        if (!ParseHex32(in.text(BackColour).left(8), r.backColour))
            r.backColour = kBackColourFallback;
        r.placement = in.number(Placement, 0);
        r.appearCycle = in.flag(AppearCycle);
        r.horizontal = in.number(Horizontal, 0);
        r.vertical = in.number(Vertical, 0);
    } else if (form == QLatin1String("2")) {
        r.form = Form::Image;
        r.address = in.text(ImageAddress);
        r.left = in.typed(ImageLeft, kPositionFallback);
        r.top = in.typed(ImageTop, kPositionFallback);
    }
    return r;
}

// ---- winoptions.dll ---------------------------------------------------------------

QStringList WinOptions::toLines() const
{
    LineWriter out(LineCount);
    out.text(Title, title);
    out.number(MaxPrints, maxPrints);
    out.number(Reserved3, 0);
    out.flag12(AllowPrint, allowPrint);
    out.flag12(OpenOnClose, openAddressOnClose);
    out.text(CloseAddress, closeAddress);
    out.flag12(ShowPrintButton, !showPrintButton); // "2" when on
    out.flag12(Navigate, navigateButton);
    out.flag12(FullScreen, fullScreenButtons);
    out.flag12(BlockCopies, blockScreenCopies);
    out.text(NavigateAddress, navigateAddress);
    out.text(PrintCountKey, printCountKey);
    out.flag12(AdditionalFiles, restoreAdditionalFiles);
    out.text(StatusText, statusText);
    out.number(OpenMode, openMode);
    out.number(OutlineFontSize, outlineFontSize);
    return out.lines();
}

WinOptions WinOptions::fromLines(const QStringList& lines)
{
    const LineReader in(lines);
    WinOptions r;
    r.title = in.text(Title);
    // A limit that cannot be read withdraws printing rather than lifting the limit.
    // A limit that cannot be read, or a negative one, is no limit to honour:
    // the player withdraws printing rather than lifting the limit.
    r.maxPrintsValid = ParseWholeNumber(in.text(MaxPrints), r.maxPrints) && r.maxPrints >= 0;
    // ParseWholeNumber may already have stored a negative value such as -3; it is reset to 0 here.
    if (!r.maxPrintsValid)
        r.maxPrints = 0;
    r.allowPrint = in.flag(AllowPrint);
    r.openAddressOnClose = in.flag(OpenOnClose);
    r.closeAddress = in.text(CloseAddress);
    // Only "2" reads as on, to match the inverted write in toLines; LineReader::flag would take
    // "1" instead.
    r.showPrintButton = in.text(ShowPrintButton).trimmed() == QLatin1String("2");
    r.navigateButton = in.flag(Navigate);
    r.fullScreenButtons = in.flag(FullScreen);
    r.blockScreenCopies = in.flag(BlockCopies);
    r.navigateAddress = in.text(NavigateAddress);
    r.printCountKey = in.text(PrintCountKey);
    r.restoreAdditionalFiles = in.flag(AdditionalFiles);
    r.statusText = in.text(StatusText);
    r.openMode = in.number(OpenMode, kOpenModeFallback);
    // A size no font can have falls back like text that is no number.
    r.outlineFontSize = in.number(OutlineFontSize, kOutlineFontSizeFallback);
    // For example, "0" or "300" both give 8, just as "abc" does.
    if (r.outlineFontSize < 1 || r.outlineFontSize > 200)
        r.outlineFontSize = kOutlineFontSizeFallback;
    return r;
}

// ---- trmack1.dll, trmack2.dll ------------------------------------------------------

QString ImageOptions::fileName() const
{
    // The slot alone decides which of the two files this record is.
    return QLatin1String(slot == ImageSlot::Start ? kStartImageFile : kEndImageFile);
}

QStringList ImageOptions::toLines() const
{
    LineWriter out(LineCount);
    out.text(ImageName, imageName);
    out.flag10(FadeIn, fadeIn);
    out.flag10(AutoClose, autoClose);
    out.text(Seconds, seconds.text);
    out.flag10(UntilClick, untilClick);
    out.flag10(FadeOut, fadeOut);
    return out.lines();
}

ImageOptions ImageOptions::fromLines(const QStringList& lines, ImageSlot slot)
{
    const LineReader in(lines);
    ImageOptions r;
    r.slot = slot;
    r.imageName = in.text(ImageName);
    r.fadeIn = in.flag(FadeIn);
    r.autoClose = in.flag(AutoClose);
    // A fallback of -1 when the line is no whole number; the typed text is kept either way.
    r.seconds = in.typed(Seconds, -1);
    r.untilClick = in.flag(UntilClick);
    r.fadeOut = in.flag(FadeOut);
    return r;
}

// ---- trmacke1.dll, trmacke2.dll ----------------------------------------------------

QString FontList::fileName() const
{
    return QLatin1String(kind == Kind::FileNames ? kFontNamesFile : kFontArchiveNamesFile);
}

QStringList FontList::toLines() const
{
    // The embedded flag comes first even when the list is empty. Archive names are written with
    // kFontFolder in front; file names are written bare.
    QStringList lines{flag10(embedded)};
    for (const QString& font : fonts)
        lines << OneLine(kind == Kind::FileNames ? font : QLatin1String(kFontFolder) + font);
    return lines;
}

FontList FontList::fromLines(const QStringList& lines, Kind kind)
{
    const LineReader in(lines);
    FontList r;
    r.kind = kind;
    r.embedded = in.flag(Embedded);
    // When the first line is not "1", the font lines are ignored entirely and fonts stays empty.
    if (!r.embedded)
        return r;
    for (qsizetype i = FirstFont; i < lines.size(); ++i) {
        QString name = lines[i].trimmed();
        if (kind == Kind::ArchiveNames && name.startsWith(QLatin1String(kFontFolder)))
            name.remove(0, qsizetype(sizeof kFontFolder - 1));
        if (!name.isEmpty())
            r.fonts << name;
    }
    return r;
}

// ---- addias.dll, applists.dll, apptime.dll -------------------------------------------

QStringList AdditionalList::toLines() const { return oneLineEach(archiveNames); }

// Every line is taken as it stands, empty ones included; only toLines passes each value through
// OneLine.
AdditionalList AdditionalList::fromLines(const QStringList& lines) { return {lines}; }

QStringList AppList::toLines() const { return oneLineEach(programs); }

AppList AppList::fromLines(const QStringList& lines) { return {lines}; }

QStringList AppTime::toLines() const
{
    LineWriter out(LineCount);
    out.number(Seconds, seconds);
    return out.lines();
}

AppTime AppTime::fromLines(const QStringList& lines)
{
    AppTime r;
    r.seconds = LineReader(lines).number(Seconds, kSecondsFallback);
    // Zero or a negative count falls back to 10, just as a missing or unreadable line does.
    if (r.seconds < 1)
        r.seconds = kSecondsFallback;
    return r;
}

} // namespace ff::format
