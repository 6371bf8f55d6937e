// The dialog seam: filters in Qt's form, and scripted answers taken in order.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QtTest>

using namespace ff;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a filter written as "name|patterns", with patterns split by ';', with the
    // list Qt's file dialogs take. That list has one "name (patterns)" entry per pair, and each
    // pattern is followed by its upper-case copy.
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("pdf") << "PDF Files|*.pdf" << QStringList{"PDF Files (*.pdf *.PDF)"};
        // A name that already carries a bracketed list gives it up for the patterns, and *.ICO is
        // listed once rather than twice.
        QTest::newRow("icons with patterns in the name")
            << "Icons (*.ico)|*.ico;*.ICO" << QStringList{"Icons (*.ico *.ICO)"};
        QTest::newRow("jpeg") << "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg"
                              << QStringList{"JPEG Image File (*.jpg *.JPG *.jpeg *.JPEG)"};
        // Pairs repeat along the string, and "*" has no case to change, so it stays alone.
        QTest::newRow("two pairs") << "Fonts|*.ttf;*.otf|All|*" << QStringList{"Fonts (*.ttf *.TTF *.otf *.OTF)", "All (*)"};
        // Text without '|' forms no pair and so gives no filter at all.
        QTest::newRow("name without patterns") << "Broken" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(dialogs::QtFilters(filter), qt);
    }

    void scriptedAnswersInOrderThenCancel()
    {
        // Answers queue per kind of dialog and are taken in order. A call whose queue is empty
        // acts as if the user cancelled.
        dialogs::Script script;
        dialogs::setScript(&script);
        script.nextFiles({"/a.pdf", "/b.pdf"});
        script.nextCancel(dialogs::Kind::OpenFiles);
        script.nextFolder("/out");
        script.nextColour(Qt::red);
        script.nextFont({QFont("Serif"), Qt::blue});
        script.nextShellResult(false);

        QCOMPARE(dialogs::openFiles(nullptr, "t", "PDF Files|*.pdf"), (QStringList{"/a.pdf", "/b.pdf"}));
        QVERIFY(dialogs::openFiles(nullptr, "t", "PDF Files|*.pdf").isEmpty()); // cancelled
        QVERIFY(dialogs::openFile(nullptr, "t", "x|*").isEmpty());               // nothing queued: cancelled
        QCOMPARE(dialogs::selectFolder(nullptr, "Please select EXE output folder"), QString("/out"));
        QVERIFY(dialogs::selectFolder(nullptr, "again").isEmpty());
        QCOMPARE(dialogs::chooseColour(nullptr, Qt::white), std::optional<QColor>(Qt::red));
        QVERIFY(!dialogs::chooseColour(nullptr, Qt::white));
        const auto font = dialogs::chooseFont(nullptr, {QFont("Sans"), Qt::black});
        QVERIFY(font && font->font.family() == "Serif" && font->colour == Qt::blue);
        QVERIFY(!dialogs::shellOpen(nullptr, "https://example.com"));
        // Unlike the pickers, shellOpen with nothing queued reports success.
        QVERIFY(dialogs::shellOpen(nullptr, "https://example.com/2")); // nothing queued: done
        dialogs::message(nullptr, "Convert finished!");
        dialogs::showError(nullptr, "Title", "broken");

        // message and showError record their text in one shared list. takeMessages empties that
        // list, which the final check relies on.
        QCOMPARE(script.takeMessages(), (QStringList{"Convert finished!", "broken"}));
        const auto folders = script.take(dialogs::Kind::Folder);
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].text, QString("Please select EXE output folder"));
        // openFile is recorded under Kind::OpenFiles, so three calls are counted, and each keeps
        // its filter as its text.
        const auto files = script.take(dialogs::Kind::OpenFiles);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files[0].text, QString("PDF Files|*.pdf"));
        QCOMPARE(script.take(dialogs::Kind::ShellOpen).size(), 2);
        QVERIFY(script.takeMessages().isEmpty());
        // The script lives on this stack frame, so it is detached before the frame ends.
        dialogs::setScript(nullptr);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
