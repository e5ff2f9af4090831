#!/usr/bin/env python3
"""Writes content/Scenes/Menu.scene.json, the menu scene "Menu", laid out on the 1920x1080 canvas.

The scene has sixty level cards, fifty page buttons and many repeated rows, so it is written by
this script: change the layout here and run it again (python3 tools/menuscene/make_menu_scene.py).
Every object, tag and child path the menu's code looks up is made here with that exact name.
"""
import json
import math
import os
import sys

# --- style -------------------------------------------------------------------------------------
ORANGE = [1.0, 0.55, 0.12, 1]
ORANGE_DARK = [0.78, 0.36, 0.05, 1]
GOLD = [1.0, 0.8, 0.25, 1]
WHITE = [1, 1, 1, 1]
INK = [0.96, 0.97, 1.0, 1]
MUTED = [0.72, 0.76, 0.84, 1]
PANEL = [0.08, 0.09, 0.12, 0.9]
PANEL_BOTTOM = [0.04, 0.05, 0.07, 0.92]
BORDER = [1, 1, 1, 0.3]
CARD = [0.16, 0.2, 0.3, 1]       # level card tint (the red of the last level replaces it)
BLUE_NUM = [0, 149 / 255, 1, 1]

MM = {"tag": "MenuManager", "class": "MenuManager"}
FLOW = {"target": "@MenuControl", "class": "MenuControl"}


# --- building blocks ---------------------------------------------------------------------------
ANCHORS = {
    "center": ((0.5, 0.5), (0.5, 0.5)), "top": ((0.5, 1), (0.5, 1)), "bottom": ((0.5, 0), (0.5, 0)),
    "left": ((0, 0.5), (0, 0.5)), "right": ((1, 0.5), (1, 0.5)), "top-left": ((0, 1), (0, 1)),
    "top-right": ((1, 1), (1, 1)), "bottom-left": ((0, 0), (0, 0)), "bottom-right": ((1, 0), (1, 0)),
    "stretch": ((0, 0), (1, 1)), "stretch-top": ((0, 1), (1, 1)), "stretch-bottom": ((0, 0), (1, 0)),
}


def rect(anchor="center", pos=(0, 0), size=(100, 100), pivot=None):
    lo, hi = ANCHORS[anchor]
    if pivot is None:
        pivot = (0.5 if lo[0] != hi[0] else lo[0], 0.5 if lo[1] != hi[1] else lo[1])
    return {"anchorMin": list(lo), "anchorMax": list(hi), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def comp(cls, **fields):
    c = {"class": cls}
    if fields:
        c["fields"] = fields
    return c


def obj(name, r=None, comps=(), children=(), tag=None, active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if r is not None:
        o["rect"] = r
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def text_comps(s, size, color=INK, align="MiddleCenter", best=None, shadow=True, lang=True, wrap=True):
    cs = [comp("Text", text=s, fontSize=size, color=color, alignment=align, horizontalWrap=wrap, raycastTarget=False)]
    if best:
        cs[0]["fields"].update(resizeTextForBestFit=True, resizeTextMinSize=best[0], resizeTextMaxSize=best[1])
    if shadow:
        cs.append(comp("Shadow", effectColor=[0, 0, 0, 0.75], effectDistance=[3, -3]))
    if lang and any(ord(ch) > 0x2E80 for ch in s):
        cs.append(comp("Language", en=s))  # the localised label of the game's language
    return cs


def label(name, s, size, r, **kw):
    return obj(name, r, text_comps(s, size, **kw))


def panel_comps(size, fill=PANEL, bottom=PANEL_BOTTOM, border=BORDER, radius=28, width=3, color=WHITE, raycast=True):
    return [comp("Image", color=color, raycastTarget=raycast),
            comp("RoundedPanel", size=list(size), radius=radius, border=width, fill=fill, fillBottom=bottom,
                 borderColor=border)]


def panel(name, r, size, children=(), **kw):
    return obj(name, r, panel_comps(size, **kw), children)


def icon(name, sprite, r, color=WHITE):
    return obj(name, r, [comp("Image", sprite="Menu/Icons/" + sprite, color=color, preserveAspect=True,
                              raycastTarget=False)])


def button(name, r, size, text=None, size_text=56, comps=(), ops=None, icon_name=None, accent=True, children=(),
           text_name="Text", text_color=WHITE, icon_size=None):
    """A rounded button: orange (accent) or dark, with an optional icon left of its label."""
    fill, bottom = (ORANGE, ORANGE_DARK) if accent else ([0.2, 0.22, 0.28, 0.95], [0.12, 0.13, 0.17, 0.95])
    cs = panel_comps(size, fill=fill, bottom=bottom, border=[1, 1, 1, 0.45], radius=min(36, size[1] / 2.6))
    b = comp("Button")
    if ops:
        b["fields"] = {"onClick": ops}
    cs.append(b)
    cs.extend(comps)
    kids = []
    if icon_name:
        isz = icon_size or size[1] * 0.62
        if text is None:
            kids.append(icon("Icon", icon_name, rect("center", (0, 0), (isz, isz))))
        else:
            kids.append(icon("Icon", icon_name, rect("left", (24, 0), (isz, isz), pivot=(0, 0.5))))
    if text is not None:
        left = (size[1] * 0.62 + 30) if icon_name else 16
        kids.append(obj(text_name, {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                    "anchoredPosition": [left / 2, 0], "sizeDelta": [-left - 16, -12]},
                        text_comps(text, size_text, color=text_color, best=(24, size_text))))
    kids.extend(children)
    return obj(name, r, cs, kids)


def op(operation, target=MM, arg=None):
    b = dict(target)
    b["op"] = operation
    if arg is not None:
        b["arg"] = arg
    return [b]


# --- the main page (the garage) ----------------------------------------------------------------
def info_pill(name, bg_name, text_name, icon_name, value, pos, width=330):
    return obj(name, rect("top-left", pos, (width, 104)), children=[
        panel(bg_name, rect("stretch", (0, 0), (0, 0)), (width, 104), radius=52, children=[
            icon("Icon", icon_name, rect("left", (14, 0), (80, 80), pivot=(0, 0.5))),
            label(text_name, value, 60, rect("stretch", (48, 0), (-120, 0)), color=GOLD if icon_name == "coin" else INK,
                  best=(28, 60)),
        ]),
    ])


def service_box(name, icon_name, title, info_name, cost_name, button_comp, button_text, y):
    """Fuel or repair: icon and level, the price in a pill, and the button."""
    W, H = 430, 270
    icon_obj = icon("Icon", icon_name, rect("top-left", (24, -22), (96, 96)))
    kids = [label("Title", title, 46, rect("top-left", (134, -20), (270, 56), pivot=(0, 1)), align="MiddleLeft")]
    if name == "Repair":
        # The repair percentage sits on the wrench icon's object ("Repair/RepairIcon/RepairText").
        kids.append(obj("RepairIcon", rect("top-left", (24, -22), (96, 96)),
                        [comp("Image", sprite="Menu/Icons/wrench", preserveAspect=True, raycastTarget=False)],
                        [label("RepairText", "%100", 50, rect("top-left", (110, -54), (270, 60), pivot=(0, 1)),
                               align="MiddleLeft", best=(24, 50))]))
    else:
        kids.append(icon_obj)
        kids.append(label(info_name, "%100", 50, rect("top-left", (134, -76), (270, 60), pivot=(0, 1)),
                          align="MiddleLeft", best=(24, 50)))
    kids.append(panel(cost_name + "BG", rect("bottom-left", (20, 20), (170, 100), pivot=(0, 0)), (170, 100),
                      fill=[0, 0, 0, 0.55], bottom=[0, 0, 0, 0.55], radius=50, border=[1, 0.8, 0.25, 0.6],
                      children=[label(cost_name + "Text", "0 金币", 40, rect("stretch", (0, 0), (-16, 0)), color=GOLD,
                                      best=(20, 40))]))
    kids.append(button(name + "Button", rect("bottom-right", (-20, 20), (210, 120), pivot=(1, 0)), (210, 120),
                       button_text, 50, comps=[comp(button_comp)]))
    return panel(name, rect("left", (40, y), (W, H), pivot=(0, 0.5)), (W, H), children=kids)


def swatch_box(name, sprite_name, title, left_comp, right_comp, y):
    W, H = 430, 230
    return panel(name, rect("right", (-40, y), (W, H), pivot=(1, 0.5)), (W, H), children=[
        label("Title", title, 44, rect("top", (0, -14), (380, 56)), lang=True),
        button("Left", rect("bottom-left", (20, 20), (120, 120), pivot=(0, 0)), (120, 120), None,
               comps=[comp(left_comp)], icon_name="arrowLeft", accent=False),
        obj(sprite_name, rect("bottom", (0, 20), (130, 130), pivot=(0.5, 0)),
            [comp("Image", color=[0.2, 0.22, 0.28, 1], preserveAspect=True, raycastTarget=False)]),
        button("Right", rect("bottom-right", (-20, 20), (120, 120), pivot=(1, 0)), (120, 120), None,
               comps=[comp(right_comp)], icon_name="arrowRight", accent=False),
    ])


def main_menu():
    top = obj("Top", rect("stretch", (0, 0), (0, 0)), children=[
        info_pill("Coin", "CoinInfoBG", "CoinInfoText", "coin", "100 金币", (40, -30), 360),
        info_pill("Gas", "GasInfoBG", "GasInfoText", "fuel", "%100", (420, -30), 260),
        button("SettingsButton", rect("top-right", (-40, -30), (124, 124)), (124, 124), None,
               comps=[comp("Settings")], icon_name="gear", accent=False),
        button("ProfileButton", rect("top-right", (-184, -30), (124, 124)), (124, 124), None,
               comps=[comp("Profile")], icon_name="person", accent=False),
        button("OurGamesButton", rect("top-right", (-328, -30), (124, 124)), (124, 124), None,
               ops=op("OpenOurGames", FLOW), icon_name="games", accent=False),
    ])
    car_name = obj("CarName", rect("top", (0, -150), (700, 104)), children=[
        label("CarNameText", "道奇", 78, rect("stretch", (0, 0), (0, 0)), color=INK, lang=False)])
    middle = obj("Middle", rect("stretch", (0, 0), (0, 0)), children=[
        service_box("FillOil", "fuel", "燃料", "OilText", "OilCost", "Refill", "打油", 150),
        service_box("Repair", "wrench", "车况", "RepairText", "RepairCost", "Repair", "修车", -150),
    ])
    bgtop = obj("BGTOP", rect("stretch", (0, 0), (0, 0)), children=[top, car_name, middle])
    low_right = obj("BGLOWRIGHT", rect("stretch", (0, 0), (0, 0)), children=[
        swatch_box("Color", "ColorSprite", "颜色", "ColorLeft", "ColorRight", 140),
        swatch_box("Rim", "RimSprite", "轮胎", "TireLeft", "TireRight", -130),
    ])
    car_area = obj("CarModelArea", rect("stretch", (0, 0), (0, 0)), children=[
        button("CarLeft", rect("center", (-390, -190), (130, 150)), (130, 150), None, comps=[comp("CarLeft")],
               icon_name="arrowLeft", accent=False, icon_size=96),
        button("CarRight", rect("center", (390, -190), (130, 150)), (130, 150), None, comps=[comp("CarRight")],
               icon_name="arrowRight", accent=False, icon_size=96),
        panel("CarLockSign", rect("top", (0, -262), (340, 88)), (340, 88), radius=44, fill=[0, 0, 0, 0.65],
              bottom=[0, 0, 0, 0.65], border=[1, 0.8, 0.25, 0.7], raycast=False, children=[
                  icon("Icon", "lock", rect("left", (16, 0), (70, 70), pivot=(0, 0.5))),
                  label("Text", "未拥有", 48, rect("stretch", (40, 0), (-100, 0)), color=GOLD)]),
        button("BuyButton", rect("bottom", (0, 190), (440, 130), pivot=(0.5, 0)), (440, 130), "6000", 60,
               comps=[comp("BuyCar")], icon_name="coin", text_name="BuyCoinText"),
    ])
    return obj("MainMenuNew", rect("stretch", (0, 0), (0, 0)),
               [comp("Canvas", sortingOrder=0)], [bgtop, low_right, car_area])


# --- the guided flow, the shop and the level scroll --------------------------------------------
def upgrade_column(name, title, title_field, desc, desc_field, phase1, x):
    W, H = 470, 600
    # Each level's pip (white when bought, black when not) sits in a lit slot, so the three places
    # read as such before any is bought.
    bars = []
    for i in (1, 2, 3):
        px = -140 + (i - 1) * 140
        bars.append(panel("Slot%d" % i, rect("center", (px, 0), (134, 58)), (134, 58), fill=[0.16, 0.18, 0.22, 1],
                          bottom=[0.1, 0.11, 0.14, 1], border=[1, 0.55, 0.12, 0.85], radius=20, raycast=False))
        bars.append(panel("Upgrade%dBG" % i, rect("center", (px, 0), (120, 44)), (120, 44), fill=[1, 1, 1, 1],
                          bottom=[0.85, 0.85, 0.85, 1], border=[1, 1, 1, 0.6], radius=14, raycast=False))
    return panel(name, rect("center", (x, -20), (W, H)), (W, H), children=[
        obj("TitleBG", rect("top", (0, -20), (W - 40, 96)), panel_comps((W - 40, 96), fill=ORANGE,
                                                                        bottom=ORANGE_DARK, radius=24),
            [obj(title_field, rect("stretch", (0, 0), (0, 0)), text_comps(title, 60))]),
        obj(desc_field, rect("top", (0, -140), (W - 60, 150)), text_comps(desc, 40, color=MUTED, best=(24, 40))),
        obj("UpgradeSection", rect("center", (0, -40), (W - 40, 80)), children=bars),
        button("UpgradeButton", rect("bottom", (0, 30), (330, 130), pivot=(0.5, 0)), (330, 130), "升级", 60,
               ops=op(phase1)),
    ])


def shop():
    return obj("ScrollShop", rect("stretch", (0, 0), (0, 0)), children=[
        upgrade_column("Brake", "制动", "BrakingText", "提高制动灵敏度和速度", "DescBrakingText", "EngineUpgPhase1", -500),
        upgrade_column("Steer", "转向", "SteeringText", "更灵敏的转向体验", "DescSteeringText", "ManouvreUpgPhase1", 0),
        upgrade_column("Suspension", "悬架", "SuspensionText", "增加悬挂高度和汽车控制", "DescSuspensionText",
                       "SuspensionUpgPhase1", 500),
    ])


def level_walk():
    """The scroll's order: 51 … 60, then 1 … 50."""
    return list(range(51, 61)) + list(range(1, 51))


CARD_W, CARD_H, STEP = 380, 440, 420
LEFT_EDGE = 12490 + CARD_W / 2 + 20      # from the panel's pivot to the left edge of the first card
CONTENT_W = 60 * STEP
PIVOT_X = LEFT_EDGE / CONTENT_W


def level_card(n, k):
    series = n > 50
    bg = ("LEVELBGT%d" % (n - 50)) if series else ("LEVELBG%d" % n)
    caption = ("教程 %d" % (n - 50)) if series else ("任务 %d" % n)
    x = STEP * k - 12490
    return obj(bg, {"anchorMin": [PIVOT_X, 0.5], "anchorMax": [PIVOT_X, 0.5], "pivot": [0.5, 0.5],
                    "anchoredPosition": [x, 0], "sizeDelta": [CARD_W, CARD_H]},
               panel_comps((CARD_W, CARD_H), fill=[0.95, 0.95, 1, 0.95], bottom=[0.7, 0.72, 0.8, 0.95],
                           border=[1, 1, 1, 0.9], radius=34, color=CARD), [
        obj("LEVEL%d" % n, rect("stretch", (0, 0), (0, 0)),
            [comp("Image", color=[1, 1, 1, 0]), comp("Button"), comp("Level%d" % n)], [
                label("Caption", caption, 46, rect("top", (0, -24), (CARD_W - 40, 64)), color=INK, lang=False),
                obj("Open", rect("center", (0, 20), (CARD_W, 180)),
                    children=[label("Number", str(n - 50 if series else n), 150, rect("stretch", (0, 0), (0, 0)),
                                    color=WHITE, lang=False)]),
                obj("Lock", rect("center", (0, 20), (150, 150)), active=False,
                    comps=[comp("Image", sprite="Menu/Icons/lock", preserveAspect=True, raycastTarget=False)]),
                obj("StarL%d" % n, rect("bottom", (0, 26), (300, 100), pivot=(0.5, 0)),
                    [comp("Image", sprite="Hud/nostar", preserveAspect=True, raycastTarget=False)]),
            ]),
    ])


def level_scroll():
    cards = [level_card(n, k) for k, n in enumerate(level_walk())]
    levels = obj("Levels", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [PIVOT_X, 0.5],
                            "anchoredPosition": [8290, 0], "sizeDelta": [CONTENT_W, CARD_H]}, children=cards)
    return obj("ScrollLevel", rect("stretch", (0, 0), (0, 0)), children=[
        obj("LevelScroll", rect("stretch", (0, 0), (0, -470)), tag="LevelScroll",
            comps=[comp("Image", color=[0.02, 0.03, 0.05, 1.0]), comp("RectMask2D"),
                   comp("ScrollRect", content="@LevelScroll/Levels", horizontal=True, vertical=False)],
            children=[levels]),
        label("Hint", "左右滑动选择任务", 40, rect("bottom", (0, 200), (900, 60), pivot=(0.5, 0)), color=MUTED),
    ])


def flow_bar():
    return obj("Flow", rect("stretch", (0, 0), (0, 0)), children=[
        label("Title", "车库", 80, rect("top", (0, -40), (700, 110)), color=GOLD, lang=False),
        button("NavBack", rect("bottom-left", (40, 40), (330, 130), pivot=(0, 0)), (330, 130), "定制", 56,
               ops=op("NavBack", FLOW), icon_name="back", accent=False, text_name="Label"),
        button("NavNext", rect("bottom-right", (-40, 40), (330, 130), pivot=(1, 0)), (330, 130), "下一个", 56,
               ops=op("NavNext", FLOW), icon_name="next", text_name="Label"),
        button("PlayLast", rect("bottom-right", (-40, 40), (330, 130), pivot=(1, 0)), (330, 130), "开始", 60,
               ops=op("PlayLastLevel", FLOW), icon_name="play", text_name="Label"),
        button("WatchVideo", rect("bottom-left", (400, 40), (470, 130), pivot=(0, 0)), (470, 130), "激励视频(+500)", 48,
               comps=[comp("WatchVideo")], icon_name="video", accent=False, text_name="Label"),
        button("LevelsButton", rect("bottom-right", (-400, 40), (330, 130), pivot=(1, 0)), (330, 130), "任务", 56,
               comps=[comp("Play")], icon_name="list", accent=False, text_name="Label"),
    ])


def new_gui():
    return obj("NewGUI", rect("stretch", (0, 0), (0, 0)), [comp("Canvas", sortingOrder=1)], [
        obj("ShopBackground", rect("stretch", (0, 0), (0, 0)), [comp("Image", color=[0.02, 0.03, 0.05, 0.82])]),
        obj("Scrolls", rect("stretch", (0, 0), (0, 0)), children=[shop(), level_scroll()]),
        flow_bar(),
    ])


# --- pages over the garage ---------------------------------------------------------------------
def page_frame(name, title, tag, children, back_op=None, back_comp=None, active=True):
    back = button("Back", rect("top-left", (40, -40), (300, 124)), (300, 124), "返回", 56,
                  comps=[comp(back_comp)] if back_comp else [], ops=op(back_op) if back_op else None,
                  icon_name="back", accent=False)
    return obj(name, rect("stretch", (0, 0), (0, 0)), tag=tag, active=active,
               comps=[comp("Image", color=[0.05, 0.06, 0.09, 1])],
               children=[label("Title", title, 90, rect("top", (0, -40), (1000, 124)), color=GOLD)] + [back] + children)


def level_page(p):
    first = p * 10 + 1
    tag = ["Level_1_10", "Level_11_20", "Level_21_30", "Level_31_40", "Level_41_50"][p]
    buttons = []
    for i in range(10):
        n = first + i
        col, row = i % 5, i // 5
        buttons.append(obj("Level%d" % n, rect("center", (-640 + col * 320, 175 - row * 330), (280, 280)),
                           panel_comps((280, 280), fill=[0.95, 0.95, 1, 1], bottom=[0.8, 0.82, 0.9, 1],
                                       border=[1, 1, 1, 0.9], radius=40) + [comp("Button"), comp("Level%d" % n)],
                           [dict(obj("Text", rect("stretch", (0, 0), (0, 0)),
                                     text_comps(str(n), 54, color=BLUE_NUM, shadow=False, lang=False)
                                     + [comp("Outline", effectColor=[0.6, 0.62, 0.7, 0.9], effectDistance=[1.5, -1.5])]),
                                 # The menu sets the numbers' size to 54 at start: drawn twice as large,
                                 # they fill the button as a level number should.
                                 scale=[2, 2, 1]),
                            # Shown by the menu on the button of a level not yet open (4 on).
                            obj("Lock", rect("top-right", (-18, -18), (64, 64), pivot=(1, 1)),
                                [comp("Image", sprite="Menu/Icons/lock", preserveAspect=True, raycastTarget=False)],
                                active=False)]))
    kids = [obj("Panel", rect("stretch", (0, -60), (0, -300)), children=buttons)]
    if p < 4:
        forward = ["Level1F", "Level11F", "Level21F", "Level31F"][p]
        kids.append(button("Forward", rect("bottom-right", (-40, 40), (330, 130), pivot=(1, 0)), (330, 130), "下一页",
                           56, comps=[comp(forward)], icon_name="next"))
    back_ops = ["Level_1_10_Back", "Level_11_20_Back", "Level_21_30_Back", "Level_31_40_Back", "Level_41_50_Back"]
    return page_frame(tag, "任务 %d-%d" % (first, first + 9), tag, kids, back_op=back_ops[p])


ACTIONS = [("SteerLeft", "左转"), ("SteerRight", "右转"), ("Gas", "油门"), ("Brake", "刹车"), ("Handbrake", "手刹"),
           ("Clutch", "离合"), ("GearUp", "升档"), ("GearDown", "降档"), ("Reset", "复位")]
PAD = {"Handbrake", "Clutch", "GearUp", "GearDown", "Reset"}


def settings_page():
    bars = [obj("AudioBar%d" % i, rect("bottom", (-200 + (i - 1) * 100, 0), (70, 40 + i * 22), pivot=(0.5, 0)),
                [comp("Image", color=WHITE)]) for i in range(1, 6)]
    audio = panel("Audio", rect("top-left", (80, -200), (820, 250)), (820, 250), children=[
        label("Label", "音量", 52, rect("top-left", (30, -16), (300, 70), pivot=(0, 1)), align="MiddleLeft"),
        button("AudioDown", rect("bottom-left", (30, 30), (130, 130), pivot=(0, 0)), (130, 130), "-", 90,
               comps=[comp("AudioDown")], accent=False),
        obj("AudioBar", rect("bottom", (0, 40), (500, 160), pivot=(0.5, 0)), children=bars),
        button("AudioUp", rect("bottom-right", (-30, 30), (130, 130), pivot=(1, 0)), (130, 130), "+", 80,
               comps=[comp("AudioUp")], accent=False),
    ])
    layouts = []
    for n in range(1, 5):
        kind = "方向盘" if n <= 2 else "重力感应"
        side = "左" if n % 2 == 1 else "右"
        layouts.append(obj("Control%d" % n, rect("center", (0, -36), (420, 180)), children=[
            panel("Picture", rect("stretch", (0, 0), (0, 0)), (420, 180), fill=[0.15, 0.17, 0.22, 1],
                  bottom=[0.1, 0.11, 0.15, 1], radius=20, children=[
                      icon("Wheel", "tyre" if n <= 2 else "phone", rect("left" if n % 2 == 1 else "right",
                                                                        (24 if n % 2 == 1 else -24, 10), (110, 110),
                                                                        pivot=(0 if n % 2 == 1 else 1, 0.5))),
                      label("Name", "布局 %d" % n, 44, rect("top", (0, -12), (400, 56)), color=GOLD, lang=False),
                      label("Desc", "%s · 踏板在%s" % (kind, "右" if side == "左" else "左"), 34,
                            rect("bottom", (0, 14), (400, 50), pivot=(0.5, 0)), color=MUTED, lang=False),
                  ])]))
    control = panel("Control", rect("top-left", (80, -480), (820, 300)), (820, 300), children=[
        label("Label", "控制方式", 52, rect("top-left", (30, -16), (400, 70), pivot=(0, 1)), align="MiddleLeft"),
        button("ControlLeft", rect("left", (30, -20), (120, 130), pivot=(0, 0.5)), (120, 130), None,
               comps=[comp("ControlLeft")], icon_name="arrowLeft", accent=False),
        button("ControlRight", rect("right", (-30, -20), (120, 130), pivot=(1, 0.5)), (120, 130), None,
               comps=[comp("ControlRight")], icon_name="arrowRight", accent=False),
    ] + layouts)
    language = panel("Language", rect("top-left", (80, -810), (820, 170)), (820, 170), children=[
        label("Label", "语言", 52, rect("left", (30, 0), (300, 70), pivot=(0, 0.5)), align="MiddleLeft"),
        button("ChangeLanguage", rect("right", (-30, 0), (330, 124), pivot=(1, 0.5)), (330, 124), "中文", 56,
               comps=[comp("ChangeLanguage")]),
    ])
    rows = []
    for i, (action, name) in enumerate(ACTIONS):
        y = -120 - i * 70
        row = [label("Name", name, 40, rect("left", (20, 0), (220, 70), pivot=(0, 0.5)), align="MiddleLeft"),
               button("Key", rect("left", (250, 0), (300, 62), pivot=(0, 0.5)), (300, 62), "—", 34,
                      comps=[comp("BindButton", action=i, pad=False)], accent=False)]
        if action in PAD:
            row.append(button("Pad", rect("left", (570, 0), (220, 62), pivot=(0, 0.5)), (220, 62), "—", 34,
                              comps=[comp("BindButton", action=i, pad=True)], accent=False))
        else:
            row.append(label("Pad", "摇杆", 36, rect("left", (570, 0), (220, 62), pivot=(0, 0.5)), color=MUTED))
        rows.append(obj(action, rect("top-left", (0, y), (820, 66), pivot=(0, 0.5)), children=row))
    bindings = panel("Bindings", rect("top-right", (-80, -190), (860, 860), pivot=(1, 1)), (860, 860), children=[
        label("Label", "按键设置", 52, rect("top-left", (30, -16), (300, 70), pivot=(0, 1)), align="MiddleLeft"),
        label("KeyHead", "键盘", 34, rect("top-left", (250, -40), (300, 44), pivot=(0, 1)), color=MUTED),
        label("PadHead", "手柄", 34, rect("top-left", (570, -40), (220, 44), pivot=(0, 1)), color=MUTED),
        button("ResetBindings", rect("bottom", (0, 20), (400, 110), pivot=(0.5, 0)), (400, 110), "恢复默认", 50,
               ops=op("ResetBindings")),
    ] + rows)
    inner = obj("SettingsPanel", rect("stretch", (0, 0), (0, 0)), children=[audio, control, language, bindings])
    return page_frame("Settings", "设置", "SettingsPanel", [inner], back_comp="BackToMenu")


def profile_page():
    kids = [
        panel("Card", rect("center", (0, -40), (900, 560)), (900, 560), children=[
            icon("Avatar", "person", rect("top", (0, -40), (200, 200))),
            label("Hint", "打开档案并连接网络后，胜利会提交到排行榜和成就。", 40, rect("center", (0, -40), (800, 120)),
                  color=MUTED),
            button("Achievements", rect("bottom-left", (60, 50), (360, 130), pivot=(0, 0)), (360, 130), "成就", 56,
                   comps=[comp("Achievements")], icon_name="trophy"),
            button("Leaderboards", rect("bottom-right", (-60, 50), (360, 130), pivot=(1, 0)), (360, 130), "排行榜", 56,
                   comps=[comp("Leaderboards")], icon_name="list"),
        ]),
    ]
    return page_frame("Profile", "档案", "ProfilePanel", kids, back_comp="BackToMenu")


def our_games():
    return obj("OurGames", rect("stretch", (0, 0), (0, 0)), active=False, comps=[comp("Image", color=[0, 0, 0, 0.75])],
               children=[panel("Card", rect("center", (0, 0), (1000, 560)), (1000, 560), children=[
                   label("Title", "更多游戏", 72, rect("top", (0, -30), (900, 100)), color=GOLD),
                   button("Quenby", rect("center", (-230, -20), (400, 140)), (400, 140), "Quenby", 56,
                          ops=op("OpenQuenbyStorePage", FLOW), icon_name="games"),
                   button("Taverno", rect("center", (230, -20), (400, 140)), (400, 140), "Taverno", 56,
                          ops=op("OpenTavernoStorePage", FLOW), icon_name="games"),
                   button("Close", rect("bottom", (0, 40), (300, 120), pivot=(0, 0)), (300, 120), "关闭", 56,
                          ops=op("CloseOurGames", FLOW), icon_name="close", accent=False),
               ])])


def pages():
    return obj("Pages", rect("stretch", (0, 0), (0, 0)), [comp("Canvas", sortingOrder=2)],
               [level_page(p) for p in range(5)] + [settings_page(), profile_page(), our_games()])


# --- the modal window and the loading pictures -------------------------------------------------
def modal():
    W, H = 1180, 640
    dialog = panel("Image", rect("center", (0, 0), (W, H)), (W, H), border=[1, 0.55, 0.12, 0.9], width=4, children=[
        label("Title", "提示!", 68, rect("top", (0, -30), (W - 200, 100)), color=GOLD, lang=False),
        label("Description", "", 48, rect("center", (0, 40), (W - 140, 280)), lang=False, best=(26, 48)),
        label("Progress", "", 56, rect("bottom", (0, 190), (400, 70), pivot=(0.5, 0)), color=ORANGE, lang=False),
        button("UpgradeCost", rect("bottom", (0, 40), (520, 130), pivot=(0.5, 0)), (520, 130), "", 56,
               icon_name="coin", text_name="Text"),
        button("Close", rect("top-right", (-24, -24), (120, 120)), (120, 120), None, ops=op("CloseModal"),
               icon_name="close", accent=False),
    ])
    return obj("ModalWindow", rect("stretch", (0, 0), (0, 0)), [comp("Canvas", sortingOrder=5)], [
        obj("Panel", rect("stretch", (0, 0), (0, 0)), [comp("Image", color=[0, 0, 0, 0.72])], [dialog])])


TIPS = ["提示：油量不足6%或车况不足6%时不能开始任务。",
        "提示：升级制动、转向和悬架，让赛车更好开。",
        "提示：金币不够时，观看激励视频可获得500金币。"]


def loading():
    kids = []
    for i, tip in enumerate(TIPS):
        for prefix in ("Loading", "LoadingTR"):
            kids.append(obj("%s%d" % (prefix, i + 1), rect("stretch", (0, 0), (0, 0)), active=False,
                            comps=[comp("Image", color=[0.04, 0.05, 0.07, 1])], children=[
                                icon("Wheel", "tyre", rect("center", (0, 160), (260, 260))),
                                label("Title", "加载中…", 96, rect("center", (0, -60), (900, 130)), color=GOLD,
                                      lang=False),
                                label("Tip", tip, 52, rect("bottom", (0, 120), (1500, 160), pivot=(0.5, 0)),
                                      lang=False),
                            ]))
    return obj("Loading", rect("stretch", (0, 0), (0, 0)), [comp("Canvas", sortingOrder=10)], kids)


# --- the controllers ---------------------------------------------------------------------------
def controllers():
    bgs = ["@LEVELBG%d" % n for n in range(1, 51)]
    menu_fields = {
        "LevelPanel": "@LevelScroll/Levels",
        "LevelLock": ["@LEVELBG%d/LEVEL%d/Lock" % (n, n) for n in range(1, 51)],
        "t": ["@LEVELBG%d/LEVEL%d/Open" % (n, n) for n in range(1, 51)],
        "bG": bgs,
        "tLock": ["@LEVELBGT%d/LEVEL%d/Lock" % (k, k + 50) for k in range(1, 11)],
        "tT": ["@LEVELBGT%d/LEVEL%d/Open" % (k, k + 50) for k in range(1, 11)],
        "bGT": ["@LEVELBGT%d" % k for k in range(1, 11)],
        "modalTitle": "@ModalWindow/Panel/Image/Title",
        "modal_upgradeCost": "@ModalWindow/Panel/Image/UpgradeCost/Text",
        "LoadingScreen": ["@Loading/Loading%d" % i for i in (1, 2, 3)],
        "LoadingScreenTR": ["@Loading/LoadingTR%d" % i for i in (1, 2, 3)],
        "menuControlObject": "@MenuControl",
        "watchVideoButton": "@NewGUI/Flow/WatchVideo",
        "applicationQuit": "@QuitKey",
    }
    bind_keys = ["@Bindings/%s/Key/Text" % a for a, _ in ACTIONS]
    bind_pads = [("@Bindings/%s/Pad/Text" % a) if a in PAD else None for a, _ in ACTIONS]
    menu_fields["bindKeyText"] = bind_keys
    menu_fields["bindPadText"] = bind_pads
    flow_fields = {
        "scrollShop": "@NewGUI/Scrolls/ScrollShop",
        "scrollVehicle": "@MainMenuNew/BGLOWRIGHT",
        "scrollLevel": "@NewGUI/Scrolls/ScrollLevel",
        "BackGroundScroll": "@NewGUI/ShopBackground",
        "nextButtonObj": "@NewGUI/Flow/NavNext",
        "playButtonObj": "@NewGUI/Flow/PlayLast",
        "carLockSign": "@MainMenuNew/CarModelArea/CarLockSign",
        "textObject": "@NewGUI/Flow/Title",
        "navBack": "@NewGUI/Flow/NavBack/Label",
        "navNext": "@NewGUI/Flow/NavNext/Label",
        "earnCoinText": "@NewGUI/Flow/WatchVideo/Label",
        "playButtonText": "@NewGUI/Flow/PlayLast/Label",
        "buyOilButtonText": "@FillOil/FillOilButton/Text",
        "buyFixButtonText": "@Repair/RepairButton/Text",
        "brakingText": "@ScrollShop/Brake/TitleBG/BrakingText",
        "steeringText": "@ScrollShop/Steer/TitleBG/SteeringText",
        "suspansionText": "@ScrollShop/Suspension/TitleBG/SuspensionText",
        "descBrakingText": "@ScrollShop/Brake/DescBrakingText",
        "descSteeringText": "@ScrollShop/Steer/DescSteeringText",
        "descSuspansionText": "@ScrollShop/Suspension/DescSuspensionText",
        "menuManagerObject": "@MenuManager",
        "OurGames": "@Pages/OurGames",
    }
    return [
        obj("MenuManager", tag="MenuManager",
            comps=[comp("AudioSource", playOnAwake=False), comp("MenuManager", **menu_fields),
                   comp("LoadScene", sceneName="Menu")]),
        obj("MenuControl", comps=[comp("MenuControl", **flow_fields)]),
        # Escape quits from the plain garage page; the menu enables this only while nothing is open.
        obj("QuitKey", comps=[{"class": "ApplicationQuit", "enabled": False}]),
    ]


# --- the showroom camera ----------------------------------------------------------------------
# The camera orbits the car on its stand: a drag over the 3-D view turns it, the wheel or a pinch
# sets the distance, and after a few idle seconds it eases back to this home view, the car's front
# three-quarter (the stand turns the cars' noses toward the camera's left).
VIEW_POINT = [0, 1.0, 0]            # what the camera looks at: the middle of the car on the stand
HOME_PITCH, HOME_DISTANCE = 8.8, 15.7


def showroom_camera():
    pitch = math.radians(HOME_PITCH)
    pos = [0, VIEW_POINT[1] + HOME_DISTANCE * math.sin(pitch), -HOME_DISTANCE * math.cos(pitch)]
    orbit = comp("CamMouseOrbit", target="@CarView", distance=HOME_DISTANCE, dist=HOME_DISTANCE, xSpeed=2.5,
                 ySpeed=1.2, distSpeed=10, yMinLimit=2, yMaxLimit=32, distMinLimit=10, distMaxLimit=18,
                 orbitDamping=5, distDamping=4)
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [round(v, 3) for v in pos],
              "rotation": [HOME_PITCH, 0, 0],
              "components": [comp("Camera", fieldOfView=34, farClipPlane=80), orbit,
                             comp("ShowroomOrbit", idleDelay=4, returnRate=1.5)]}
    return [{"name": "CarView", "position": VIEW_POINT}, camera]


def scene():
    return {
        "scene": "Menu",
        "objects": [{"template": "Menu/Showroom"}] + showroom_camera()
                   + [main_menu(), new_gui(), pages(), modal(), loading()] + controllers(),
    }


def dump(value, depth=0):
    """JSON with one object member per line, and short lists and small objects on one line."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) <= 170 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (depth + 1)
    if isinstance(value, dict):
        items = ['%s%s: %s' % (pad, json.dumps(k, ensure_ascii=False), dump(v, depth + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    items = [pad + dump(v, depth + 1) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * depth + "]"


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "content", "Scenes", "Menu.scene.json")
    if len(sys.argv) > 1:
        out = sys.argv[1]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(dump(scene()) + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
