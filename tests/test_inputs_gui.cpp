// The source, font and additional-file lists driven through their controls.
#include "app/MainFormUnit.h"
#include "inputs/Form8Unit1.h"
#include "platform/Dialogs.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

using namespace ff::inputs;

namespace {

// The main window, over a defaults folder of its own, with its controls found
// by name.
class Window {
public:
    // XDG_DATA_HOME is set before the form is built, so whatever the form reads from the data home
    // at construction comes from this fresh folder and not from an earlier window's.
    explicit Window(const QString& home)
    {
        QDir().mkpath(home);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        w = std::make_unique<ff::ui::TFormMain>();
        w->show();
    }

    // Looks the control up by object name among all descendants of the form; a missing name ends
    // the whole run with qFatal, so callers never get null back.
    template <class T = QWidget>
    T* ctl(const char* name)
    {
        T* c = w->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Switches the tab control to the page holding the list before returning it, so later clicks
    // and key presses reach a control on the page shown.
    QTreeWidget* list(const char* name)
    {
        QTreeWidget* l = ctl<QTreeWidget>(name);
        showPageOf(l);
        return l;
    }
    // The page is shown first, then a real left click is sent, so the button's own click handling
    // runs as it would for a user.
    void click(const char* name)
    {
        auto* b = ctl<QAbstractButton>(name);
        showPageOf(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The font list shows while "Add embedded fonts" is ticked.
    void showFontList()
    {
        // The box is clicked only when unticked, so calling this twice never hides the font list
        // again.
        auto* box = ctl<QCheckBox>("CheckBox32");
        showPageOf(box);
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton);
    }

    std::unique_ptr<ff::ui::TFormMain> w;
    // A reference to the form's own list of additional-file names, so tests see it change as the
    // form changes it.
    QStringList& listviewstring2() { return w->listviewstring2; }

private:
    // A tab page sits inside the tab control's inner stack, so the page is the ancestor whose
    // grandparent is PageControl1; a control on no page leaves the current tab as it is.
    void showPageOf(QWidget* control)
    {
        for (QWidget* p = control; p; p = p->parentWidget())
            if (p->parentWidget() && p->parentWidget()->parentWidget() == w->PageControl1) {
                w->PageControl1->setCurrentWidget(p);
                break;
            }
    }
};

// Texts of the given column for the top-level rows, in list order; column 1 of the additional-file
// list holds the full path.
QStringList Captions(QTreeWidget* list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Row of the first selected top-level item, or -1 when nothing is selected.
int Selected(QTreeWidget* list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.first());
}

// Simulates dragging files from a file manager: one URL per path, sent as an enter event and then
// a drop event at the viewport's centre. The list must accept the enter event before a drop
// counts, so both are checked; a failed QVERIFY here returns from this helper only.
void Drop(QTreeWidget* list, const QStringList& paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

// Each private slot below is one test; every test builds its own window over a new defaults folder
// and answers its dialogs from the script.
class TestInputsGui : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Owned here; the dialogs module only gets a raw pointer to it through setScript.
    std::unique_ptr<ff::dialogs::Script> script;
    int windows = 0;
    QString at(const QString& rel) { return tmp.filePath(rel); }
    // Each call counts up, giving home1, home2 and so on, so no two windows share a defaults
    // folder within one run.
    QString home() { return at(QString("home%1").arg(++windows)); }
    // Writes the file with a small PDF header unless other bytes are given, and returns the path
    // used.
    QString file(const QString& rel, const QByteArray& bytes = "%PDF-1.4\n") { return ff::testing::writeFile(at(rel), bytes); }

    // The next answers of the file and folder dialogs; with none left, the
    // dialog is cancelled.
    void answerFiles(const QList<QStringList>& answers)
    {
        // Each inner list is what one open-files dialog returns, consumed in order.
        for (const QStringList& a : answers)
            script->nextFiles(a);
    }
    void answerFolders(const QStringList& answers)
    {
        for (const QString& a : answers)
            script->nextFolder(a);
    }
    // Texts of the recorded requests of one kind, in the order they were made; for folder requests
    // this is the prompt, for open-file requests the filter.
    QStringList asked(ff::dialogs::Kind kind)
    {
        QStringList texts;
        for (const ff::dialogs::Request& r : script->requests)
            if (r.kind == kind)
                texts << r.text;
        return texts;
    }
    QStringList prompts() { return asked(ff::dialogs::Kind::Folder); }
    QStringList filters() { return asked(ff::dialogs::Kind::OpenFiles); }

private slots:
    void init()
    {
        // A new script per test, so queued answers and recorded requests never carry over from the
        // test before.
        script = std::make_unique<ff::dialogs::Script>();
        ff::dialogs::setScript(script.get());
        TForm8::setEventInterval(std::chrono::microseconds(0));
    }
    // Unhooks the script so no dialog uses it after this test; the next init then replaces the
    // owned object.
    void cleanup() { ff::dialogs::setScript(nullptr); }

    // ---- Source list ------------------------------------------------------------

    void addFilesDuplicates()
    {
        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        const QString a = file("add/a.pdf"), b = file("add/b.pdf");
        // upper differs only in the case of its folder and is never written, yet it is expected in
        // the list, so the duplicate test compares paths with case.
        QString upper = a;
        upper.replace("add/a.pdf", "ADD/a.pdf");
        // Three dialog answers: the first holds a repeat of a, which is listed once; the fourth
        // click finds no answer left and counts as cancelled.
        answerFiles({{a, b, a}, {upper}, {a, b}});
        w.click("bitb1");
        QCOMPARE(Captions(list), (QStringList{a, b}));
        QCOMPARE(filters(), QStringList{"PDF Files|*.pdf"});
        w.click("bitb1");
        QCOMPARE(Captions(list), (QStringList{a, b, upper}));
        // Everything already listed: the last item is still selected.
        SelectIndexForTest(list, 0);
        w.click("bitb1");
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(Selected(list), 2);
        QVERIFY(w.ctl("bitb3")->isEnabled());
        QVERIFY(w.ctl("bitb4")->isEnabled());
        // Cancelled dialog: nothing changes.
        w.click("bitb1");
        QCOMPARE(list->topLevelItemCount(), 3);
    }

    void addFolderOneLevel_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("listed");
        // Matching is on the extension alone and ignores its case, so "Report.PDF" and
        // "report.pdf" are both listed, while "report.pdf.bak" and a bare "pdf" are not. Any name
        // holding "~$" is skipped, not just one starting with it, and names starting with a dot
        // are kept.
        QTest::newRow("extensions") << QStringList{"Report.PDF", "report.pdf", "report.pdf.bak", "notes.txt", "pdf"}
                                    << QStringList{"Report.PDF", "report.pdf"};
        QTest::newRow("lock file") << QStringList{"~$Report.pdf", "a~$.pdf", "ok.pdf"} << QStringList{"ok.pdf"};
        QTest::newRow("hidden file seen") << QStringList{".hidden.pdf"} << QStringList{".hidden.pdf"};
        QTest::newRow("subfolders ignored") << QStringList{"sub/deep.pdf", "top.pdf"} << QStringList{"top.pdf"};
        QTest::newRow("no pdf") << QStringList{"a.txt", "sub/b.pdf"} << QStringList{};
    }
    void addFolderOneLevel()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        // Spaces in the row name become dashes, so "no pdf" gives the folder one-no-pdf.
        const QString folder = at(QString("one-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        for (const QString& f : files)
            ff::testing::writeFile(folder + "/" + f);
        // Makes sure the folder exists whatever the row writes into it.
        QDir().mkpath(folder);

        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        // A file added first keeps the list from starting empty; mid(1) drops it. In the "no pdf"
        // row nothing is added, the count is 1 and before.pdf, selected when added, stays at row
        // 0, so the selection check below holds in both cases.
        const QString before = file("before.pdf");
        answerFiles({{before}});
        w.click("bitb1");
        // A trailing delimiter is given here, yet the expected paths have a single slash between
        // folder and name.
        answerFolders({folder + "/"});
        w.click("bitb2");
        QCOMPARE(prompts(), QStringList{"Please select PDF file folder"});
        QStringList got = Captions(list).mid(1);
        got.sort();
        QStringList want;
        for (const QString& f : listed)
            want << folder + "/" + f;
        want.sort();
        QCOMPARE(got, want);
        // The last item is selected when anything was added; otherwise the
        // selection stays where it was.
        QCOMPARE(Selected(list), list->topLevelItemCount() - 1);
        // A second time adds nothing.
        answerFolders({folder});
        w.click("bitb2");
        QCOMPARE(list->topLevelItemCount(), 1 + listed.size());
    }

    void folderInLockFolder()
    {
        Window w(home());
        // The folder's own name holds "~$", and that alone keeps its ordinary file out of the
        // list.
        ff::testing::writeFile(at("x~$y/a.pdf"));
        answerFolders({at("x~$y")});
        w.click("bitb2");
        QCOMPARE(w.list("ListView1")->topLevelItemCount(), 0);
    }

    void addFoldersWholeTree()
    {
        const QString top = at("tree");
        // A hidden folder, a hidden file and an upper-case extension are all expected; the lock
        // folder, lock file and .bak file written next are not.
        const QStringList pdfs{"a.pdf", "sub/b.PDF", "sub/deeper/c.pdf", ".hidden/d.pdf", "sub/.e.pdf"};
        for (const QString& f : pdfs)
            ff::testing::writeFile(top + "/" + f);
        ff::testing::writeFile(top + "/~$lock/x.pdf");
        ff::testing::writeFile(top + "/sub/~$f.pdf");
        ff::testing::writeFile(top + "/sub/g.pdf.bak");
        // loop points back to the top and again points at sub; every file must appear once under
        // its real path, so the scan lists nothing under a link path and must not go round the
        // cycle.
        QVERIFY(QFile::link(top, top + "/sub/deeper/loop"));
        QVERIFY(QFile::link(top + "/sub", top + "/again"));

        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        answerFolders({top + "/"});
        w.click("BitBtn9");
        QStringList got = Captions(list);
        got.sort();
        QStringList want;
        for (const QString& f : pdfs)
            want << top + "/" + f;
        want.sort();
        QCOMPARE(got, want);
        QCOMPARE(Selected(list), list->topLevelItemCount() - 1);
        QVERIFY(w.ctl("bitb3")->isEnabled());
        // Scanning again finds every file listed.
        answerFolders({top});
        w.click("BitBtn9");
        QCOMPARE(list->topLevelItemCount(), pdfs.size());
        // Cancelled folder chooser: no window.
        w.click("BitBtn9");
        QCOMPARE(list->topLevelItemCount(), pdfs.size());
    }

    void cancelKeepsFilesFound_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancle") << false;
        QTest::newRow("close box") << true;
    }
    void cancelKeepsFilesFound()
    {
        QFETCH(bool, closeBox);
        const QString top = at("many");
        // %2 is used twice, so i = 3 writes top/d3/f3.pdf: twenty folders of one file each.
        for (int i = 0; i < 20; ++i)
            ff::testing::writeFile(QString("%1/d%2/f%2.pdf").arg(top).arg(i));
        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        // Stop once the third file shows up in the list.
        QPointer<TForm8> form;
        QString shown;
        // Fires on every row added during the scan; it acts only at the third row, while the
        // scan's modal window is still open.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (list->topLevelItemCount() != 3)
                return;
            // The QPointer turns null once the window is deleted, which the check after the scan
            // relies on.
            form = qobject_cast<TForm8*>(QApplication::activeModalWidget());
            // A failed QVERIFY or QCOMPARE here returns from the lambda only; the scan itself goes
            // on.
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QString("Form8"));
            QCOMPARE(form->Button1->text(), QString("Cancle"));
            QCOMPARE(form->Timer1->interval(), 100);
            // Taken while scanning, the memo shows a path below the scanned folder, checked after
            // the scan.
            shown = form->Memo1->text();
            if (closeBox)
                form->close();
            else
                QTest::mouseClick(form->Button1, Qt::LeftButton);
        });
        answerFolders({top});
        w.click("BitBtn9");
        // Stopping keeps the files found so far and adds no more.
        QCOMPARE(list->topLevelItemCount(), 3);
        QVERIFY(shown.startsWith(top + "/d"));
        QVERIFY(!form); // released
        QCOMPARE(Selected(list), 2);
    }

    void removeSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("after");
        // Removing row r selects row r-1, or row 0 when r is 0; e.g. 3 rows with row 1 removed
        // leaves row 0 selected, and removing the only row leaves no selection.
        QTest::newRow("middle selects the one above") << 3 << 1 << 0;
        QTest::newRow("last selects the one above") << 3 << 2 << 1;
        QTest::newRow("first selects the new first") << 3 << 0 << 0;
        QTest::newRow("only item empties") << 1 << 0 << -1;
    }
    void removeSelection()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, after);
        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << file(QString("rm/%1.pdf").arg(i));
        answerFiles({files});
        w.click("bitb1");
        SelectIndexForTest(list, selected);
        w.click("bitb3");
        QCOMPARE(list->topLevelItemCount(), count - 1);
        QVERIFY(!Captions(list).contains(files[selected]));
        QCOMPARE(Selected(list), after);
        // Remove follows whether anything is selected; Remove all follows whether any row is left.
        QCOMPARE(w.ctl("bitb3")->isEnabled(), after >= 0);
        QCOMPARE(w.ctl("bitb4")->isEnabled(), count > 1);
    }

    void removeAllAndButtons()
    {
        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        QVERIFY(!w.ctl("bitb3")->isEnabled());
        QVERIFY(!w.ctl("bitb4")->isEnabled());
        answerFiles({{file("all/a.pdf"), file("all/b.pdf")}});
        w.click("bitb1");
        list->clearSelection();
        QVERIFY(!w.ctl("bitb3")->isEnabled()); // follows the selection
        QVERIFY(w.ctl("bitb4")->isEnabled());
        w.click("bitb4");
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(!w.ctl("bitb3")->isEnabled());
        QVERIFY(!w.ctl("bitb4")->isEnabled());
        // The duplicate test forgets what was removed.
        answerFiles({{at("all/a.pdf")}});
        w.click("bitb1");
        QCOMPARE(list->topLevelItemCount(), 1);
    }

    void deleteKey()
    {
        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        answerFiles({{file("del/a.pdf"), file("del/b.pdf")}});
        w.click("bitb1");
        // After adding, b is the last row and selected, so Delete removes it and leaves a
        // selected.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(Captions(list), QStringList{at("del/a.pdf")});
        QCOMPARE(Selected(list), 0);
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->topLevelItemCount(), 1);
    }

    void dropOnSourceList()
    {
        Window w(home());
        QTreeWidget* list = w.list("ListView1");
        const QString a = file("drop/a.pdf"), txt = file("drop/notes.txt");
        file("drop/folder/b.PDF");
        file("drop/folder/~$c.pdf");
        file("drop/folder/sub/d.pdf");
        // The text file is ignored, the folder gives only its own top-level PDF without the lock
        // file or subfolder, and the second a is a duplicate.
        Drop(list, {a, txt, at("drop/folder"), a});
        QCOMPARE(Captions(list), (QStringList{a, at("drop/folder/b.PDF")}));
        QCOMPARE(Selected(list), 1);
        QVERIFY(w.ctl("bitb4")->isEnabled());
    }

    void outputFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");
        // The chosen folder always ends in exactly one delimiter: "/" stays, "/srv/out" gains one
        // and "/srv/out//" loses one.
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("folder") << "/srv/out" << "/srv/out/";
        QTest::newRow("trailing delimiters") << "/srv/out//" << "/srv/out/";
    }
    void outputFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        Window w(home());
        auto* edit = w.ctl<QLineEdit>("Edit2");
        answerFolders({chosen});
        // Clicked directly, without switching pages.
        QTest::mouseClick(w.ctl<QAbstractButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(prompts(), QStringList{"Please select EXE output folder"});
        QCOMPARE(edit->text(), text);
        // Cancelled: the text stays.
        QTest::mouseClick(w.ctl<QAbstractButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(edit->text(), text);
    }

    void openOutputFolder()
    {
        Window w(home());
        const QString out = at("out");
        QDir().mkpath(out);
        answerFolders({out});
        w.click("SpeedButton2");
        QCOMPARE(w.ctl<QLineEdit>("Edit2")->text(), out + "/");
        // Enabled by hand, since the test runs no batch; the click asks the shell to open the
        // edit's folder.
        w.ctl("Button6")->setEnabled(true); // as after a batch
        w.click("Button6");
        QCOMPARE(asked(ff::dialogs::Kind::ShellOpen), QStringList{out + "/"});
        // Removed since it was chosen: nothing happens.
        QVERIFY(QDir(out).removeRecursively());
        // With the folder gone, no second shell request is made.
        w.click("Button6");
        QCOMPARE(asked(ff::dialogs::Kind::ShellOpen).size(), 1);
    }

    // Lists filled by a load keep the duplicate tests and the name list right.
    void listsFilledByLoad()
    {
        Window w(home());
        // 1536 bytes, shown as "2" in the size column by the same rounding as in additionalSizes.
        const QString a = file("load/a.pdf"), song = file("load/song.ogg", QByteArray(1536, 'x'));
        ff::ConversionSettings s = w.w->settings();
        s.sourcefiles = {a};
        s.additionalfiles = {song};
        w.w->applySettings(s);
        QCOMPARE(w.list("ListView2")->topLevelItem(0)->text(2), QString("2"));
        // a was loaded, and the second song.ogg shares a loaded name, so neither answer adds a
        // row.
        answerFiles({{a}, {file("load/other/song.ogg")}});
        w.click("bitb1");
        w.click("Button30");
        QCOMPARE(Captions(w.list("ListView1")), QStringList{a});
        QCOMPARE(Captions(w.list("ListView2"), 1), QStringList{song});
        QCOMPARE(w.listviewstring2(), QStringList{"song.ogg"});
    }

    // ---- Font list ----------------------------------------------------------------

    void fontFolder()
    {
        const QString folder = at("fonts");
        // ".ttf", ".otf" and ".ttc" are taken whatever their case; the PDF and the "~$" name are
        // not.
        for (const char* n : {"a.ttf", "b.OTF", "c.ttc", "d.pdf", "~$e.ttf"})
            file(QString("fonts/") + n);
        Window w(home());
        w.showFontList();
        QTreeWidget* list = w.list("ListViewfont");
        // Remove and Remove all start enabled even on an empty list.
        QVERIFY(w.ctl("Button9")->isEnabled()); // both start enabled
        QVERIFY(w.ctl("Button12")->isEnabled());
        answerFolders({folder});
        w.click("Button17");
        QCOMPARE(prompts(), QStringList{"Please select font files folder"});
        QStringList got = Captions(list);
        got.sort();
        QCOMPARE(got, (QStringList{folder + "/a.ttf", folder + "/b.OTF", folder + "/c.ttc"}));
        QCOMPARE(Selected(list), 2);
    }

    void fontButtonsAndDuplicates()
    {
        Window w(home());
        w.showFontList();
        QTreeWidget* list = w.list("ListViewfont");
        // "Remove" with nothing selected changes nothing and disables both.
        w.click("Button9");
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(!w.ctl("Button9")->isEnabled());
        QVERIFY(!w.ctl("Button12")->isEnabled());

        const QString a = file("f1/Sans.ttf"), b = file("f2/Sans.ttf");
        answerFiles({{a}, {a}, {b}});
        w.click("Button5");
        w.click("Button5");
        w.click("Button5");
        // value(0) gives an empty string rather than failing when no filter was asked for.
        QCOMPARE(filters().value(0), QString("Font files|*.otf;*.ttf;*.ttc"));
        QCOMPARE(Captions(list), (QStringList{a, b})); // same name, other folder: both
        QCOMPARE(Selected(list), 1);
        QVERIFY(w.ctl("Button9")->isEnabled());
        w.click("Button9");
        QCOMPARE(Captions(list), QStringList{a});
        QCOMPARE(Selected(list), 0);
        w.click("Button12");
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(!w.ctl("Button9")->isEnabled());
        QVERIFY(!w.ctl("Button12")->isEnabled());
    }

    void dropOnFontList()
    {
        Window w(home());
        w.showFontList();
        QTreeWidget* list = w.list("ListViewfont");
        const QString ttf = file("fdrop/x.ttf"), pdf = file("fdrop/y.pdf");
        file("fdrop/dir/z.otf");
        // Only font files are taken: the PDF is skipped and the folder gives its own font.
        Drop(list, {ttf, pdf, at("fdrop/dir")});
        QCOMPARE(Captions(list), (QStringList{ttf, at("fdrop/dir/z.otf")}));
        QCOMPARE(Selected(list), 1);
    }

    // ---- Additional files ------------------------------------------------------------

    void additionalSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        // Kilobytes rounded to the nearest, halves going to the even number: 1536 is 1.5 and gives
        // 2, 2560 is 2.5 and gives 2, 3000000000 is 2929687.5 and gives 2929688.
        QTest::newRow("1536") << qint64(1536) << "2";
        QTest::newRow("2560") << qint64(2560) << "2";
        QTest::newRow("511") << qint64(511) << "0";
        QTest::newRow("513") << qint64(513) << "1";
        // Past the 32-bit int range, hence the qint64 column.
        QTest::newRow("3 GB sparse") << qint64(3000000000) << "2929688";
    }
    void additionalSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        const QString path = at(QString("size/%1.bin").arg(bytes));
        QDir().mkpath(at("size"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Growing a new empty file to the wanted length writes no data, so even the 3 GB row
            // is quick on a filesystem that keeps such files sparse.
            QVERIFY(f.resize(bytes));
        }
        Window w(home());
        QTreeWidget* list = w.list("ListView2");
        answerFiles({{path}});
        w.click("Button30");
        // The additional-files dialog is opened with an empty filter.
        QCOMPARE(filters(), QStringList{QString()});
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem* item = list->topLevelItem(0);
        QCOMPARE(item->text(0), QFileInfo(path).fileName());
        QCOMPARE(item->text(1), path);
        QCOMPARE(item->text(2), shown);
        QVERIFY(item->textAlignment(2) & Qt::AlignRight);
    }

    void additionalSameName()
    {
        Window w(home());
        QTreeWidget* list = w.list("ListView2");
        // Two files share the name intro.mp3 in different folders; the list refuses a second entry
        // by name, not by path.
        const QString first = file("c/a/intro.mp3"), second = file("c/b/intro.mp3"), other = file("c/b/outro.mp3");
        QCOMPARE(w.ctl("Button31")->isEnabled(), false);
        answerFiles({{first}, {second}, {at("c/none.mp3")}});
        w.click("Button30");
        w.click("Button30");
        // A path that was never written adds nothing.
        w.click("Button30"); // no such file
        QCOMPARE(Captions(list, 1), QStringList{first});
        QCOMPARE(w.listviewstring2(), QStringList{"intro.mp3"});
        QVERIFY(w.ctl("Button31")->isEnabled());
        QVERIFY(w.ctl("Button29")->isEnabled());
        // After removing the first, the second can be added.
        w.click("Button29");
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(w.listviewstring2().isEmpty());
        QVERIFY(!w.ctl("Button31")->isEnabled());
        QVERIFY(!w.ctl("Button29")->isEnabled());
        answerFiles({{second}, {other}});
        w.click("Button30");
        w.click("Button30");
        QCOMPARE(Captions(list, 1), (QStringList{second, other}));
        QCOMPARE(w.listviewstring2(), (QStringList{"intro.mp3", "outro.mp3"}));
        // After "Remove all", any name again.
        w.click("Button31");
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(w.listviewstring2().isEmpty());
        QVERIFY(!w.ctl("Button31")->isEnabled());
        QVERIFY(!w.ctl("Button29")->isEnabled());
        answerFiles({{first}});
        w.click("Button30");
        QCOMPARE(Captions(list, 1), QStringList{first});
    }

    void additionalRemoveSelection_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("after");
        QTest::newRow("first selects the new first") << 0 << 0;
        // Same rule as the source list: row r-1 is selected after removing row r, or row 0 after
        // removing the first.
        QTest::newRow("third selects the second") << 2 << 1;
        QTest::newRow("second selects the first") << 1 << 0;
    }
    void additionalRemoveSelection()
    {
        QFETCH(int, selected);
        QFETCH(int, after);
        Window w(home());
        QTreeWidget* list = w.list("ListView2");
        QStringList files;
        for (int i = 0; i < 3; ++i)
            files << file(QString("r/%1.wav").arg(i));
        answerFiles({{files[0]}, {files[1]}, {files[2]}});
        for (int i = 0; i < 3; ++i)
            w.click("Button30");
        SelectIndexForTest(list, selected);
        w.click("Button29");
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(Selected(list), after);
        // The name list stays in step with the list's first column, in the same order, after a
        // removal.
        QCOMPARE(w.listviewstring2(), Captions(list));
        QVERIFY(w.ctl("Button31")->isEnabled());
        QVERIFY(w.ctl("Button29")->isEnabled());
        // Nothing selected: "Remove" does nothing.
        list->clearSelection();
        QVERIFY(!w.ctl("Button29")->isEnabled());
        // The key goes straight to the list; with no selection, Delete removes nothing.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->topLevelItemCount(), 2);
    }

    void dropOnAdditionalList()
    {
        Window w(home());
        QTreeWidget* list = w.list("ListView2");
        const QString a = file("adrop/song.ogg"), b = file("adrop/x/song.ogg"), c = file("adrop/clip.webm");
        // b shares a's name and is refused, and the dropped folder adds nothing to this list, so
        // only a and c remain.
        Drop(list, {a, b, at("adrop/x"), c});
        QCOMPARE(Captions(list, 1), (QStringList{a, c}));
        QCOMPARE(w.listviewstring2(), (QStringList{"song.ogg", "clip.webm"}));
        QCOMPARE(Selected(list), 1);
        QVERIFY(w.ctl("Button31")->isEnabled());
    }

private:
    // With the list's selection following its current item, making the row current also selects
    // it, which Selected then reports.
    static void SelectIndexForTest(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }
};

// Builds the application object and runs each private slot as a test, with init before and cleanup
// after each one.
QTEST_MAIN(TestInputsGui)
#include "test_inputs_gui.moc"
