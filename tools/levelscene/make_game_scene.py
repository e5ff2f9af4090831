#!/usr/bin/env python3
"""Writes the level scene "Game" (content/Scenes/Game.scene.json) for the scene loader: the HUD,
the four control layouts, the win, pause, lose and control-settings panels, the loading screen,
the cameras and the GameManager with its scene fields, laid out on the 1920x1080 canvas.

    python3 tools/levelscene/make_game_scene.py > content/Scenes/Game.scene.json
    python3 tools/levelscene/format_scene.py content/Scenes/Game.scene.json

Edit this script, run both lines, commit the script and the scene together.
"""
import json
HAVE = {'Hud/steeringWheel','Hud/coin','Hud/nostar','Hud/1star','Hud/2star','Hud/3star','Hud/gas','Hud/brake','Hud/gearD','Hud/handbrakeOff','Hud/button','Hud/buttonDark','Hud/buttonGreen','Hud/panel','Hud/pause','Hud/camera','Hud/gaugeBack','Hud/fuelFill','Hud/conditionFill','Hud/fuelIcon','Hud/conditionIcon','Hud/sliderKnob','Hud/sliderGroove','Hud/sliderFill','Promo/1'}
GM = {"tag": "GameManager", "class": "GameManager"}
def call(op): return dict(GM, op=op)
DARK=[0.07,0.08,0.10,0.88]; BORDER=[1,1,1,0.28]; ORANGE=[1.0,0.55,0.12,1]; GOLD=[1.0,0.80,0.22,1]; WHITE=[1,1,1,1]
def rect(anchor, pos=(0,0), size=(100,100), pivot=None):
    r={"anchor":anchor,"anchoredPosition":list(pos),"sizeDelta":list(size)}
    if pivot: r["pivot"]=list(pivot)
    return r
def node(name, r=None, comps=None, children=None, **kw):
    n={"name":name}
    n.update(kw)
    if r: n["rect"]=r
    if comps: n["components"]=comps
    if children: n["children"]=children
    return n
def image(color=WHITE, sprite=None, raycast=True, **f):
    sprite = sprite if sprite in HAVE else None
    fields={"color":color,"raycastTarget":raycast}
    if sprite: fields["sprite"]=sprite
    fields.update(f)
    return {"class":"Image","fields":fields}
def text(t, size, color=WHITE, align="MiddleCenter", **f):
    fields={"text":t,"fontSize":size,"color":color,"alignment":align,"raycastTarget":False}
    fields.update(f)
    return {"class":"Text","fields":fields}
def outline(color=BORDER, d=(3,3)): return {"class":"Outline","fields":{"effectColor":color,"effectDistance":list(d)}}
def shadow(color=(0,0,0,0.75), d=(3,-3)): return {"class":"Shadow","fields":{"effectColor":list(color),"effectDistance":list(d)}}
def panel(name, r, children=None, color=DARK, **kw):
    return node(name, r, [image(WHITE, "Hud/panel")], children, **kw)
def label(name, r, t, size, color=WHITE, align="MiddleCenter", fx="shadow"):
    comps=[text(t,size,color,align)]
    if fx=="shadow": comps.append(shadow())
    elif fx=="outline": comps.append(outline([0,0,0,0.8],(3,3)))
    return node(name, r, comps)
def button(name, r, caption, comp=None, onclick=None, color="orange", size=56, extra=None, active=None):
    pic = {"orange": "Hud/button", "dark": "Hud/buttonDark", "green": "Hud/buttonGreen"}.get(color, None)
    comps=[image(WHITE, pic) if pic else image(color, "Hud/button")]
    b={"class":"Button","fields":{}}
    if onclick: b["fields"]["onClick"]=onclick
    comps.append(b)
    if comp: comps.append({"class":comp})
    ch=[label("Label", rect("stretch",(0,0),(0,0)), caption, size)]
    if extra: ch+=extra
    n=node(name, r, comps, ch)
    if active is not None: n["active"]=active
    return n
def pedal(name, r, sprite, caption, down, up, color):
    comps=[image(WHITE, sprite),
           {"class":"EventTrigger","fields":{"triggers":[{"eventID":"PointerDown","calls":[call(down)]},{"eventID":"PointerUp","calls":[call(up)]}]}}]
    return node(name, r, comps)
def pushbutton(name, r, sprite, caption, op, color):
    comps=[image(WHITE, sprite), {"class":"Button","fields":{"onClick":[call(op)]}}]
    return node(name, r, comps)

PEDAL_GAS=[0.20,0.62,0.28,0.92]; PEDAL_BRAKE=[0.78,0.22,0.18,0.92]; BTN=[0.16,0.18,0.22,0.9]
def layout(i):
    ch=[]
    right = i in (1,4)   # pedals on the right
    sx = -1 if right else 1
    pedal_anchor = "bottom-right" if right else "bottom-left"
    other_anchor = "bottom-left" if right else "bottom-right"
    if i in (1,2):
        # Pivot at the wheel's centre: it turns in place, and touches are read round its centre.
        ch.append(node("Steer", rect(other_anchor,(-sx*290,280),(440,440), pivot=(0.5,0.5)), [image([1,1,1,1],"Hud/steeringWheel")]))
    else:
        ch.append(label("TiltHint", rect("top",(0,-150),(900,70)), "倾斜设备转向", 40, [1,1,1,0.85]))
    if i == 3:
        # gas on the right, brake on the left
        ch.append(pedal("Gas", rect("bottom-right",(-70,60),(200,322)), "Hud/gas", "油门", "GasDown", "GasUp", PEDAL_GAS))
        ch.append(pedal("Brake", rect("bottom-left",(70,60),(250,210)), "Hud/brake", "刹车", "BrakeDown", "BrakeUp", PEDAL_BRAKE))
        ch.append(pushbutton("Gear", rect("bottom-right",(-85,420),(170,170)), "Hud/gearD", "档位", "Gear", BTN))
        ch.append(pushbutton("Handbrake", rect("bottom-left",(110,310),(170,170)), "Hud/handbrakeOff", "手刹", "Handbrake", BTN))
    else:
        ch.append(pedal("Gas", rect(pedal_anchor,(sx*70,60),(200,322)), "Hud/gas", "油门", "GasDown", "GasUp", PEDAL_GAS))
        ch.append(pedal("Brake", rect(pedal_anchor,(sx*300,60),(250,210)), "Hud/brake", "刹车", "BrakeDown", "BrakeUp", PEDAL_BRAKE))
        ch.append(pushbutton("Gear", rect(pedal_anchor,(sx*85,420),(170,170)), "Hud/gearD", "档位", "Gear", BTN))
        ch.append(pushbutton("Handbrake", rect(pedal_anchor,(sx*340,310),(170,170)), "Hud/handbrakeOff", "手刹", "Handbrake", BTN))
    return node("Control%d"%i, rect("stretch",(0,0),(0,0)), None, ch, tag="Control%d"%i)

def gauge(name, y, icon, fill):
    return node(name, rect("top-left",(112,y),(420,64)), [image(WHITE, "Hud/gaugeBack")], [
        node("Icon", rect("left",(-76,0),(64,64), pivot=(0,0.5)), [image(WHITE, icon, raycast=False)]),
        node("Bar", rect("left",(10,0),(400,44), pivot=(0,0.5)), [image(WHITE, fill, raycast=False)]),
    ])

def slider(name, y, readout, caption):
    return node(name+"Row", rect("center",(0,y),(780,100)), None, [
        label("Caption", rect("left",(0,0),(220,80), pivot=(0,0.5)), caption, 40, WHITE, "MiddleLeft"),
        node(name, rect("left",(230,0),(420,40), pivot=(0,0.5)), [image(WHITE, "Hud/sliderGroove"),
            {"class":"Slider","fields":{"minValue":10,"maxValue":500,"fillRect":"@./Fill","handleRect":"@./Handle"}}], [
            node("Fill", rect("stretch",(0,0),(0,0)), [image(WHITE, "Hud/sliderFill", raycast=False)]),
            node("Handle", rect("center",(0,0),(84,84)), [image(WHITE, "Hud/sliderKnob")]),
        ]),
        label(readout, rect("right",(0,0),(110,80), pivot=(1,0.5)), "300", 40, GOLD, "MiddleRight"),
    ])

hud = node("HUD", rect("stretch",(0,0),(0,0)), None, [
    gauge("OilBar", -34, "Hud/fuelIcon", "Hud/fuelFill"),
    gauge("DamageBar", -110, "Hud/conditionIcon", "Hud/conditionFill"),
    node("CoinBG", rect("top-left",(36,-188),(260,70)), [image(WHITE, "Hud/panel")], [
        node("CoinIcon", rect("left",(12,0),(48,48), pivot=(0,0.5)), [image(WHITE, "Hud/coin", raycast=False)]),
        label("CoinCountText", rect("right",(-16,0),(170,60), pivot=(1,0.5)), "0", 46, GOLD, "MiddleRight"),
    ]),
    node("PauseButton", rect("top-right",(-40,-34),(130,130)), [image(WHITE, "Hud/pause"), {"class":"Button"}, {"class":"PauseButton"}]),
    node("CameraButton", rect("top-right",(-190,-34),(130,130)), [image(WHITE, "Hud/camera"), {"class":"Button"}, {"class":"CameraButton"}]),
])

win = node("WinMenu", rect("stretch",(0,0),(0,0)), [image([0,0,0,0.55])], [
    panel("Panel", rect("center",(0,-30),(1240,860))),
    label("SuccessText", rect("center",(0,300),(1000,150)), "成功！", 112, GOLD, fx="outline"),
    node("Left", rect("center",(-230,-30),(660,460)), None, [
        node("Star", rect("top",(0,0),(540,180)), [image(WHITE, "Hud/3star", raycast=False, preserveAspect=True)]),
        node("Coin", rect("top-left",(70,-214),(72,72)), [image(WHITE, "Hud/coin", raycast=False)]),
        label("CoinText", rect("top-left",(170,-210),(420,80)), "0", 62, GOLD, "MiddleLeft"),
        label("Score", rect("top-left",(40,-306),(130,70)), "得分", 44, WHITE, "MiddleLeft"),
        label("ScoreText", rect("top-left",(170,-300),(420,80)), "0", 62, WHITE, "MiddleLeft"),
        node("Ad", rect("center",(0,0),(10,10)), None, None),
        button("SendToProfile", rect("top",(0,-396),(520,84)), "发送到排行榜", comp="SendToProfile", size=40, color="green"),
    ]),
    node("Right", rect("center",(390,-30),(340,460)), None, [
        button("NextButton", rect("top",(0,-10),(320,130)), "下一关", comp="NextLevelButton"),
        button("RetryButton", rect("top",(0,-165),(320,130)), "重试", comp="RetryButton", color="dark"),
        button("MenuButton", rect("top",(0,-320),(320,130)), "菜单", comp="MainMenuButton", color="dark"),
    ]),
    # The total and the promotion picture come with the sequence's last phases (empty and hidden before).
    label("TotalCoinText", rect("center",(-230,-350),(700,70)), "", 46, GOLD, "MiddleCenter"),
    node("InGameAd", rect("center",(390,-324),(200,112)), None, [
        node("AdPicture", rect("stretch",(0,0),(0,0)), [image(WHITE, "Promo/1", raycast=False, preserveAspect=True)])],
        active=False),
], active=True)

pause = node("PauseMenu", rect("stretch",(0,0),(0,0)), [image([0,0,0,0.55])], [
    panel("Panel", rect("center",(0,0),(760,860))),
    label("Title", rect("center",(0,300),(600,130)), "暂停", 100, WHITE, fx="outline"),
    button("ResumeButton", rect("center",(0,130),(460,124)), "继续", comp="ResumeButton"),
    button("RetryButton", rect("center",(0,-20),(460,124)), "重试", color="dark",
           onclick=[{"target":"@AdvertiseSystem","class":"AdvertiseSystem","op":"OpenAdvertise"}]),
    button("MenuButton", rect("center",(0,-170),(460,124)), "菜单", comp="MainMenuButton", color="dark"),
    button("SettingsButton", rect("center",(0,-300),(300,84)), "控制设置", color="green", size=36,
           onclick=[call("OpenControlSettingsWindow")]),
])

settings = node("ControlSettings", rect("stretch",(0,0),(0,0)), [image([0,0,0,0.45])], [
    panel("Panel", rect("center",(0,0),(960,600))),
    label("Title", rect("center",(0,220),(700,100)), "控制设置", 64, WHITE, fx="outline"),
    slider("Sensitivity", 80, "SensitivityValue", "方向盘角度"),
    slider("WheelSpeed", -40, "WheelSpeedValue", "回正速度"),
    button("DefaultButton", rect("center",(-190,-200),(320,110)), "默认", color="dark", onclick=[call("DefaultSettings")]),
    button("CloseButton", rect("center",(190,-200),(320,110)), "关闭", onclick=[call("CloseControlSettingsWindow")]),
], active=False)

canvas = node("Canvas", None, [{"class":"Canvas","fields":{"referenceResolution":[1920,1080],"matchWidthOrHeight":0.5}}], [
    hud,
    layout(1), layout(2), layout(3), layout(4),
    label("LevelInfo2", rect("top",(0,-40),(640,80)), "", 52, WHITE),
    label("LevelInfo", rect("center",(0,120),(1400,260)), "", 160, [0,0,0,1], fx=None) | {"components":[text("",160,[0,0,0,1]), outline([1,1,1,0.9],(4,4))]},
    node("LoseMenu", rect("stretch",(0,0),(0,0)), [image([0,0,0,0.55])], [
        panel("Panel", rect("center",(0,0),(760,400))),
        label("Title", rect("center",(0,0),(600,140)), "失败", 100, WHITE, fx="outline")], active=False),
    win, pause, settings,
    node("RateUsMenu", rect("center",(0,0),(760,400)), [image(DARK), outline()], [
        label("Title", rect("center",(0,60),(700,100)), "喜欢这个游戏吗？", 52),
        button("Later", rect("center",(-170,-100),(300,100)), "以后再说", color="dark", size=40, onclick=[call("MaybeLater")]),
        button("Never", rect("center",(170,-100),(300,100)), "不再询问", color="dark", size=40, onclick=[call("DontAskAgain")]),
    ], active=False),
    node("AdvertisePanel", rect("stretch",(0,0),(0,0)), [image([0,0,0,0.8])], [
        node("Picture", rect("center",(0,40),(1200,640)), [image(WHITE),
            {"class":"Button","fields":{"onClick":[{"target":"@AdvertiseSystem","class":"AdvertiseSystem","op":"OpenGamePage"}]}}]),
        button("Close", rect("center",(0,-380),(360,110)), "关闭", onclick=[{"target":"@AdvertiseSystem","class":"AdvertiseSystem","op":"CloseAdvertise"}]),
    ], active=False),
    node("LoadingScreen", rect("stretch",(0,0),(0,0)), [image([0.05,0.06,0.08,1])], [
        label("Label", rect("center",(0,0),(900,140)), "加载中…", 72, WHITE)], active=False),
])

placements = node("Placements", None, None, [node("T%d"%i, None, None, None, position=[0,0,0]) for i in range(1,11)])
gm = node("GameManager", None, [
    {"class":"GameManager","fields":{
        "LoadingScreen":"@Canvas/LoadingScreen",
        "lTPosition":["@Placements/T%d"%i for i in range(1,11)],
        "camera5":"@Camera5",
        "totalCoinText":"@Canvas/WinMenu/TotalCoinText",
        "InGameAd":"@Canvas/WinMenu/InGameAd",
        "controlSettingsMenu":"@Canvas/ControlSettings",
        "RateUsMenu":"@Canvas/RateUsMenu",
        "RandomImageObject":"@RandomImage",
        "sensitivitySlider":"@Canvas/ControlSettings/SensitivityRow/Sensitivity",
        "wheelSpeedSlider":"@Canvas/ControlSettings/WheelSpeedRow/WheelSpeed",
        "sensitivityText":"@Canvas/ControlSettings/SensitivityRow/SensitivityValue",
        "wheelSpeedText":"@Canvas/ControlSettings/WheelSpeedRow/WheelSpeedValue"}},
    {"class":"AudioSource","fields":{"playOnAwake":False}},
], tag="GameManager")
scene = {"scene":"Game", "objects":[
    {"//":"The level scene: the level and the car are built by GameManager from LevelToOpen and ChosenCar."},
    node("Sun", None, [{"class":"Light","fields":{"type":"Directional","intensity":1.1,"shadows":True}}], rotation=[50,30,0]),
    node("LevelPos", None, None, None, position=[0,0,0]),
    placements,
    node("Main Camera", None, [{"class":"Camera","fields":{"fieldOfView":60,"farClipPlane":1500}},
        {"class":"CamSmoothFollow","fields":{"distance":8.5,"height":3.4,"targetHeightRatio":0.35,"heightDamping":3,"rotationDamping":3}}],
        tag="MainCamera", position=[0,4,-9]),
    node("Camera2", None, [{"class":"Camera","fields":{"fieldOfView":55,"farClipPlane":1500}},
        {"class":"CamSmoothFollow","enabled":False},
        {"class":"Camera2","fields":{"CameraAngle":38,"CameraDistance":-11,"CameraHeight":9.15}}], tag="Camera2"),
    node("Camera5", None, [{"class":"Camera","fields":{"fieldOfView":60,"farClipPlane":1500}},
        {"class":"CamSmoothFollow","fields":{"distance":15,"height":7.5,"targetHeightRatio":0.2}}], active=False),
    # --dev only: V hands the view to a free camera (W, A, S, D, Q, E and the mouse) and back.
    node("FreeCamera", None, [{"class":"Camera","fields":{"fieldOfView":60,"farClipPlane":1500}},
        {"class":"CamFreeView","fields":{"moveSpeed":25,"moveDamping":6,"minV":-85,"maxV":85,"sensitivityH":4,"sensitivityV":4,"maxFov":75}}], active=False),
    node("DevCamera", None, [{"class":"FreeCameraSwitch","fields":{"freeCamera":"@FreeCamera"}}]),
    node("RandomImage", None, [{"class":"RandomImage","fields":{"Image1":"Promo/1","Image2":"Promo/2","Image3":"Promo/3","AdUI":"@Canvas/WinMenu/InGameAd/AdPicture"}}]),
    node("AdvertiseSystem", None, [{"class":"AdvertiseSystem","fields":{"AdvertiseGUI":"@Canvas/AdvertisePanel","AdvertiseImage":"@Canvas/AdvertisePanel/Picture","GameManagerObject":"@GameManager"}}]),
    canvas,
    gm,
]}
# drop the comment-only node
scene["objects"][0] = {"name":"Notes","//":scene["objects"][0]["//"]}
print(json.dumps(scene, ensure_ascii=False, indent=1))
