// The link label: what a click opens, and how it looks under the mouse.
#include "framework/VxWWW.h"

#include "sys/testing/RecordingShell.h"

#include <QEnterEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every test reads the URLs that the recording shell was asked to open, through `opened`.
class LinkLabel : public ::testing::Test {
protected:
    zv::sys::RecordingShell shell;
    std::vector<QUrl>& opened = shell.opened;
};

struct TargetCase {
    const char* adress;
    const char* url;   // "" = nothing is opened
};

class Targets : public ::testing::TestWithParam<TargetCase> {};

// targetFor turns an address into the URL that a click would open; an empty URL means that nothing
// is opened.
TEST_P(Targets, ForTheAddress)
{
    EXPECT_EQ(TVxWWW::targetFor(QString::fromUtf8(GetParam().adress)).toString(),
              QString::fromUtf8(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Targets,
    ::testing::Values(TargetCase{"post@kommune.no", "mailto:post@kommune.no"},
                      TargetCase{"mailto:post@kommune.no", "mailto:post@kommune.no"},
                      TargetCase{"https://www.brreg.no", "https://www.brreg.no"},
                      TargetCase{"http://example.org/a?b=1", "http://example.org/a?b=1"},
                      TargetCase{"www.example.org", "http://www.example.org"},
                      TargetCase{"  ", ""},
                      TargetCase{"", ""},
                      TargetCase{"javascript:alert(1)", ""},
                      TargetCase{"/bin/sh", ""},
                      TargetCase{"/finnes/ikke.doc", ""}));

TEST_F(LinkLabel, SettingTheAddressSetsTheHint)
{
    TVxWWW label;
    label.setAdress(QStringLiteral("post@kommune.no"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("post@kommune.no"));
    EXPECT_EQ(label.Adress(), QStringLiteral("post@kommune.no"));
}

TEST_F(LinkLabel, ClickRunsOnClickThenOpensMailto)
{
    TVxWWW label;
    label.setAdress(QStringLiteral("tilsyn@kommune.no"));
    // Starts true so the check also fails if OnClick never fires.
    bool openedBeforeClick = true;
    // Records whether anything had been opened by the time OnClick fires; false shows that OnClick
    // runs before the address is opened.
    QObject::connect(&label, &TVxWWW::OnClick, [&] { openedBeforeClick = !opened.empty(); });
    label.resize(100, 20);
    label.show();
    // The point (5, 5) lies inside the 100×20 label, so the click lands on it.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(openedBeforeClick);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:tilsyn@kommune.no")));
}

TEST_F(LinkLabel, OpensADocumentButNoProgram)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("brev.doc"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TVxWWW label;
    label.setAdress(doc);
    label.click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(doc));

    // Once the file is executable by its owner, a second click opens nothing, and the count stays
    // at the one URL from before.
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    label.click();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LinkLabel, HoverUnderlinesInFocusColourAndLeaveRestores)
{
    TVxWWW label;
    label.setFocusColor(Qt::red);
    const QColor before = label.palette().color(QPalette::WindowText);
    // The link's normal text colour is navy (0, 0, 128), and leaving must bring it back.
    EXPECT_EQ(before, QColor(0, 0, 128));
    QSignalSpy entered(&label, &TVxWWW::OnMouseEnter);
    QSignalSpy left(&label, &TVxWWW::OnMouseLeave);

    // The enter and leave events are sent straight to the label, so no real mouse movement is
    // needed.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(entered.count(), 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), before);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(LinkLabel, StartsAsAHandPointingLink)
{
    TVxWWW label;
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(label.font().bold());
    EXPECT_FALSE(label.text().isEmpty());
    EXPECT_EQ(label.FocusColor(), QColor(Qt::blue));
}

} // namespace
