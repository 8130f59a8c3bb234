"""What a screen reader learns of the running rlz630 through AT-SPI: the form is a frame named by
its title, each field is named by its caption and labelled by it, and what cannot be seen is not
showing. Exits non-zero and says what differs."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def nodes(node):
    yield node
    for index in range(node.get_child_count()):
        yield from nodes(node.get_child_at_index(index))


def labels_of(node):
    return [relation.get_target(0).get_name() for relation in node.get_relation_set()
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]


def find_application(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == name:
            return application
    return None


# The window registers with the accessibility bus a little after it shows.
for _ in range(100):
    application = find_application("rlz630")
    if application is not None and application.get_child_count() > 0:
        break
    time.sleep(0.1)
else:
    sys.exit("rlz630 is not on the accessibility bus")
seen = {}
for node in nodes(application):
    showing = node.get_state_set().contains(Atspi.StateType.SHOWING)
    seen.setdefault(node.get_role_name(), []).append((node.get_name(), labels_of(node), showing))

problems = []
if seen.get("frame") != [("税率マスタ保守", [], True)]:
    problems.append(f"frames: {seen.get('frame')}")
captions = ("税区分", "税区分名", "税区分記号", "税率")
if seen.get("text") != [(caption, [caption], True) for caption in captions]:
    problems.append(f"fields: {seen.get('text')}")
if ("99999999", [], False) not in seen.get("label", []):
    problems.append(f"labels: {seen.get('label')}")
print("\n".join(problems), file=sys.stderr)
sys.exit(1 if problems else 0)
