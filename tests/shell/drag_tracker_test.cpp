/*
 * Feeds DragTracker the steps of a drag by hand, with no window, and checks which events reach the
 * page. Each call may give back one event, and Page collects those that come. Motion is silent
 * until the file list arrives; then follow the enter event, one over event for each motion, and a
 * drop or a leave that ends the drag. The last tests check the event's JSON and which URIs of a
 * dropped list become local paths.
 */
#include "platform/drag_tracker.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zo::platform {
namespace {

// Also the expected result of the URI test, where the space in the second name arrives as %20.
const std::vector<std::string> kFiles{"/home/user/a.cbor", "/home/user/b c.txt"};

// What the page receives: the event names, in order.
class Page {
 public:
  void take(const std::optional<DragEvent>& event) {
    // An empty result leaves both members alone, so last still holds the event before it and can
    // be checked after silent calls.
    if (!event) return;
    names.emplace_back(event->name);
    last = *event;
  }
  std::vector<std::string> names;
  DragEvent last;
};

TEST(DragTracker, ReportsEnterOverAndDropForDraggedFiles) {
  DragTracker tracker;
  Page page;
  page.take(tracker.on_motion({10, 20}));  // the data is not there yet
  page.take(tracker.on_files(kFiles));
  // The files arrive without a position, so the enter event takes the one of the motion before
  // them.
  EXPECT_EQ(page.last.position.x, 10);
  EXPECT_EQ(page.last.paths, kFiles);
  page.take(tracker.on_motion({30, 40}));
  page.take(tracker.on_motion({31, 41}));
  page.take(tracker.on_drop({32, 42}));
  page.take(tracker.on_leave());  // GTK's leave before the drop, passed on a turn later
  EXPECT_EQ(page.names, (std::vector<std::string>{"drag-enter", "drag-over", "drag-over", "drag-drop"}));
  EXPECT_EQ(page.last.paths, kFiles);
  EXPECT_EQ(page.last.position.x, 32);
  EXPECT_EQ(page.last.position.y, 42);
}

TEST(DragTracker, ReportsLeaveWhenTheFilesAreTakenAwayAgain) {
  DragTracker tracker;
  Page page;
  page.take(tracker.on_motion({1, 1}));
  page.take(tracker.on_files(kFiles));
  page.take(tracker.on_motion({5, 6}));
  page.take(tracker.on_leave());
  // The first leave has ended the drag, so a second one reports nothing.
  page.take(tracker.on_leave());
  EXPECT_EQ(page.names, (std::vector<std::string>{"drag-enter", "drag-over", "drag-leave"}));
  // on_leave() is given nothing, so the paths and the position 5, 6 come from what the tracker
  // kept.
  EXPECT_EQ(page.last.paths, kFiles);
  EXPECT_EQ(page.last.position.x, 5);
}

TEST(DragTracker, StaysSilentForDragsWithoutFiles) {
  DragTracker tracker;
  Page page;
  page.take(tracker.on_motion({1, 1}));
  page.take(tracker.on_files({}));  // text or a link dragged inside the page
  page.take(tracker.on_motion({2, 2}));
  page.take(tracker.on_drop({2, 2}));
  page.take(tracker.on_leave());
  EXPECT_TRUE(page.names.empty());
}

// A leave must also forget a drag that was never reported. Otherwise the late files would open a
// drag on the page that no later step closes.
TEST(DragTracker, DataArrivingAfterTheDragEndedIsIgnored) {
  DragTracker tracker;
  Page page;
  page.take(tracker.on_motion({1, 1}));
  page.take(tracker.on_leave());  // left before the data came
  page.take(tracker.on_files(kFiles));
  EXPECT_TRUE(page.names.empty());
}

TEST(DragTracker, EachDragStartsAfresh) {
  DragTracker tracker;
  Page page;
  page.take(tracker.on_motion({1, 1}));
  page.take(tracker.on_files(kFiles));
  page.take(tracker.on_drop({1, 1}));
  page.take(tracker.on_motion({7, 8}));  // a new drag: nothing until its own data arrives
  EXPECT_EQ(page.names, (std::vector<std::string>{"drag-enter", "drag-drop"}));
  page.take(tracker.on_files({"/tmp/other"}));
  EXPECT_EQ(page.names.back(), "drag-enter");
  EXPECT_EQ(page.last.paths, std::vector<std::string>{"/tmp/other"});
  EXPECT_EQ(page.last.position.x, 7);
}

TEST(DragTracker, PayloadCarriesPathsAndPosition) {
  const DragEvent event{"drag-drop", kFiles, {12, 34}};
  EXPECT_EQ(event.payload().dump(),
            R"({"paths":["/home/user/a.cbor","/home/user/b c.txt"],"position":{"x":12,"y":34}})");
}

TEST(DragTracker, KeepsOnlyLocalFilesOfAUriList) {
  const std::vector<std::string> uris{"file:///home/user/a.cbor", "file:///home/user/b%20c.txt",
                                      "https://example.com/x.png", "zevrin://app/assets/logo.png", "not a uri"};
  EXPECT_EQ(local_paths_from_uris(uris), kFiles);
}

// The host part may be localhost in any case or this computer's own name; a path on another host
// is dropped, since it does not name a file here.
TEST(DragTracker, KeepsFileUrisOfThisMachineOnly) {
  const std::string this_machine = std::string("file://") + g_get_host_name() + "/tmp/c";
  const std::vector<std::string> uris{"file://localhost/tmp/a", "file://LOCALHOST/tmp/b", this_machine,
                                      "file://otherhost/etc/passwd", "file://192.0.2.1/etc/shadow"};
  EXPECT_EQ(local_paths_from_uris(uris), (std::vector<std::string>{"/tmp/a", "/tmp/b", "/tmp/c"}));
}

}  // namespace
}  // namespace zo::platform
