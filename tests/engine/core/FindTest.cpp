// Finding objects (names, tags, child paths, inactive children), Instantiate, SendMessage.
#include "CoreFixture.h"

#include "engine/core/Resources.h"
#include "engine/core/Template.h"

using namespace engine;
using coretest::Recorder;
using Strings = std::vector<std::string>;

namespace {

struct Finding : coretest::World {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    GameObject* button = GameObject::Create("Button", &panel->transform());
    GameObject* hidden = GameObject::Create("Hidden", &panel->transform());
    GameObject* inside = GameObject::Create("Inside", &hidden->transform());
    void SetUp() override {
        hidden->SetActive(false);
        button->SetTag("Player");
    }
};

class Receiver : public Component {
public:
    void Hit() { ++hits; }
    void Reward(const std::string& key) { keys.push_back(key); }
    const OperationTable& Operations() const override {
        static const auto table =
            OperationTable::Of<Receiver>({{"Hit", &Receiver::Hit}, {"GetAndroidMsg", &Receiver::Reward}});
        return table;
    }
    int hits = 0;
    std::vector<std::string> keys;
};

/// Inherits its base's operations and adds one.
class LoudReceiver : public Receiver {
public:
    void Shout() { ++shouts; }
    const OperationTable& Operations() const override {
        static const auto table =
            OperationTable::Of<LoudReceiver>({{"Shout", &LoudReceiver::Shout}}, &Receiver::Operations());
        return table;
    }
    int shouts = 0;
};

/// Records the pose it sees in Awake.
class PoseProbe : public Recorder {
public:
    using Recorder::Recorder;
    void Awake() override {
        Recorder::Awake();
        awakePosition = transform().position();
        sawChild = transform().Find("Wheel") != nullptr;
    }
    Vector3 awakePosition;
    bool sawChild = false;
};

}  // namespace

TEST_F(Finding, FindByNameTagAndPath) {
    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("Panel/Button"), nullptr);  // a path starts at a root
    EXPECT_EQ(GameObject::Find("Nothing"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), button);
    EXPECT_EQ(GameObject::FindWithTag("Finish"), nullptr);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size(), 2u);  // Canvas, Panel: active ones only
    // Global finds skip inactive objects.
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Inside"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Hidden"), nullptr);
}

TEST_F(Finding, ChildPathsIncludeInactiveChildren) {
    Transform& c = canvas->transform();
    EXPECT_EQ(c.Find("Panel/Hidden"), &hidden->transform());
    EXPECT_EQ(c.Find("Panel/Hidden/Inside"), &inside->transform());
    EXPECT_EQ(c.Find("Panel/Missing"), nullptr);
    EXPECT_EQ(c.Find("Button"), nullptr);  // only direct children at each step
    EXPECT_EQ(c.Find(""), &c);
    EXPECT_TRUE(inside->transform().IsChildOf(c));
    EXPECT_FALSE(c.IsChildOf(inside->transform()));
    EXPECT_EQ(panel->transform().GetChild(1), &hidden->transform());
    EXPECT_EQ(panel->transform().GetChild(5), nullptr);
}

TEST_F(Finding, ComponentsInChildrenHonourIncludeInactive) {
    button->AddComponent<Receiver>();
    inside->AddComponent<Receiver>();
    EXPECT_EQ(canvas->GetComponentsInChildren<Receiver>().size(), 1u);
    EXPECT_EQ(canvas->GetComponentsInChildren<Receiver>(true).size(), 2u);
    EXPECT_EQ(hidden->GetComponentInChildren<Receiver>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Receiver>(true), inside->GetComponent<Receiver>());
    EXPECT_EQ(button->GetComponentInParent<Transform>(), &button->transform());
    EXPECT_EQ(FindObjectsOfType<Receiver>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Receiver>(true).size(), 2u);
}

/// Two classes without derived ones (the look-up compares their class numbers) beside the
/// open hierarchy above (the look-up casts).
class Lamp final : public Component {};
class Horn final : public LoudReceiver {};

TEST_F(Finding, ComponentLookUpFindsExactAndDerivedClassesOnly) {
    button->AddComponent<Receiver>();
    button->AddComponent<Horn>();
    panel->AddComponent<Lamp>();
    auto* loud = panel->AddComponent<LoudReceiver>();
    EXPECT_NE(button->GetComponent<Horn>(), nullptr);
    EXPECT_EQ(button->GetComponent<Lamp>(), nullptr);         // another final class
    EXPECT_EQ(button->GetComponents<Receiver>().size(), 2u);  // a Receiver and a Horn
    EXPECT_EQ(button->GetComponents<LoudReceiver>().size(), 1u);
    EXPECT_EQ(panel->GetComponent<Horn>(), nullptr);  // a base of Horn is not a Horn
    EXPECT_EQ(panel->GetComponent<LoudReceiver>(), loud);
    EXPECT_EQ(panel->GetComponent<Transform>(), &panel->transform());
    EXPECT_EQ(canvas->GetComponentsInChildren<Horn>().size(), 1u);
    // A removed component is passed over at once.
    Destroy(button->GetComponent<Horn>());
    EXPECT_EQ(button->GetComponent<Horn>(), nullptr);
    EXPECT_EQ(button->GetComponents<Receiver>().size(), 1u);
}

TEST_F(Finding, SendMessageReachesEveryHandlerAndReportsNone) {
    auto* a = button->AddComponent<Receiver>();
    auto* b = button->AddComponent<LoudReceiver>();
    button->SendMessage("Hit");
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(b->hits, 1);  // inherited operation
    button->SendMessage("Shout");
    EXPECT_EQ(b->shouts, 1);
    button->SendMessage("GetAndroidMsg", std::string("RewardCoin"));
    EXPECT_EQ(a->keys, (Strings{"RewardCoin"}));
    EXPECT_EQ(log.CountAt(LogLevel::Error), 0u);

    panel->SendMessage("Hit");  // nobody on this object handles it
    EXPECT_EQ(log.Count(LogLevel::Error, "SendMessage Hit has no receiver!"), 1u);
    panel->SendMessage("Hit", false);  // receiver not required: silent
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1u);
    canvas->BroadcastMessage("Hit");
    EXPECT_EQ(a->hits, 2);
}

/// Takes one number, as a wheel or a scroll message does.
class ScrollReceiver : public Component {
public:
    void OnScroll(float delta) { deltas.push_back(delta); }
    const OperationTable& Operations() const override {
        static const auto table = OperationTable::Of<ScrollReceiver>({{"OnScroll", &ScrollReceiver::OnScroll}});
        return table;
    }
    std::vector<float> deltas;
};

TEST_F(Finding, SendMessageHandsItsArgumentOverWhateverItsType) {
    // A quoted text, a float and an int all reach a float operation as that number; none of
    // them is taken for the "receiver required" flag.
    auto* r = button->AddComponent<ScrollReceiver>();
    button->SendMessage("OnScroll", "-720");
    button->SendMessage("OnScroll", 2.5f);
    button->SendMessage("OnScroll", 3);
    button->SendMessage("OnScroll", std::string("0.25"));
    EXPECT_EQ(r->deltas, (std::vector<float>{-720.0f, 2.5f, 3.0f, 0.25f}));
    panel->SendMessage("OnScroll", "1", false);  // no receiver, none required: silent
    EXPECT_EQ(log.CountAt(LogLevel::Error), 0u);
    button->SendMessage("OnScroll", "far");  // not a number: an error, nothing called
    EXPECT_EQ(r->deltas.size(), 4u);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1u);
}

TEST_F(Finding, InstantiateWakesBeforeReturningAndStartsBeforeTheFirstUpdate) {
    Resources::RegisterTemplate("Cars/TestCar", [this] {
        GameObject* car = GameObject::Create("Car");
        car->AddComponent<PoseProbe>(calls, "car");
        GameObject::Create("Wheel", &car->transform());
        return car;
    });
    GameObject* car = Instantiate(Resources::Load<Template>("Cars/TestCar"), {1, 2, 3}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(calls, (Strings{"car.Awake", "car.OnEnable"}));
    auto* probe = car->GetComponent<PoseProbe>();
    EXPECT_EQ(probe->awakePosition, Vector3(1, 2, 3));  // the pose is set before Awake
    EXPECT_TRUE(probe->sawChild);                       // and the whole tree is built
    EXPECT_NEAR(Vector3::Heading(car->transform().forward()), 90.0f, 1e-3f);
    calls.clear();
    driver.RunFrame();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "car.Start");
    EXPECT_EQ(coretest::Only(calls, "Update").front(), "car.Update");

    // Under a parent the pose given is the world pose.
    GameObject* second =
        Instantiate(Resources::Load<Template>("Cars/TestCar"), {5, 0, 0}, Quaternion::identity(), &button->transform());
    EXPECT_EQ(second->transform().parent(), &button->transform());
    EXPECT_EQ(second->transform().position(), Vector3(5, 0, 0));
}

TEST_F(Finding, InstantiateOfNothingIsAnError) {
    EXPECT_EQ(Instantiate(Resources::Load<Template>("Cars/NoSuchCar")), nullptr);
    EXPECT_EQ(Instantiate(Template{}), nullptr);
    EXPECT_EQ(Instantiate(Template([] { return static_cast<GameObject*>(nullptr); }, "Empty")), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Resource 'Cars/NoSuchCar' of type engine::Template not found"), 1u);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 3u);
}
